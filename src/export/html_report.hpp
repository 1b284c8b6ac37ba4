// index.html: one self-contained page of the month (inline CSS and SVG, no script, nothing
// fetched): a summary at the top, then a section per characteristic with its plot and its day
// x hour table, linked to each other. Written in parts so the page never stands whole in
// memory.
#pragma once

#include <string>
#include <vector>

#include "export/month_description.hpp"
#include "stats/month_tables.hpp"

namespace saotables {

// Where the month's page leads on: links relative to the page, "" where there is none.
struct MonthPageLinks {
  std::string overview;  // the archive's overview: "../index.html"
  std::string before;    // the month before's page: "../2020-03/index.html"
  std::string after;     // the month after's page
  std::string before_name;  // "2020-03"
  std::string after_name;
  std::vector<std::string> files;  // the month's own data files, beside the page
};

// The head, the summary with the links that lead on, and the overview of the fourteen
// characteristics.
std::string html_start(const MonthDescription& description, const MonthTables& tables,
                       const MonthPageLinks& links = {});

// The section of characteristic k with its plot (the <svg> of month_plot_svg).
std::string html_section(int k, const MonthDescription& description, const MonthTables& tables,
                         std::string_view plot_svg);

// The page ends with page_end() (page_frame.hpp).

}  // namespace saotables
