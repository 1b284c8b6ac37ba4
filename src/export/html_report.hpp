// index.html: one self-contained page of the month (inline CSS and SVG, no script, nothing
// fetched): a summary at the top, then a section per characteristic with its plot and its day
// x hour table, linked to each other. Written in parts so the page never stands whole in
// memory.
#pragma once

#include <string>

#include "export/month_description.hpp"
#include "stats/month_tables.hpp"

namespace saotables {

// The head, the summary and the overview of the fourteen characteristics.
std::string html_start(const MonthDescription& description, const MonthTables& tables);

// The section of characteristic k with its plot (the <svg> of month_plot_svg).
std::string html_section(int k, const MonthDescription& description, const MonthTables& tables,
                         std::string_view plot_svg);

// The page ends with page_end() (page_frame.hpp).

}  // namespace saotables
