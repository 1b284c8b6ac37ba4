// The overview page of an archive (index.html beside the months' folders): self-contained as
// the month's page (inline CSS and SVG, no script, nothing fetched): the months with their
// soundings, each linked to its own page, then a section per characteristic with its archive
// plot. Written in parts so the page never stands whole in memory.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "export/archive_overview.hpp"

namespace saotables {

struct ArchiveNames {
  std::string station;  // clean text, "" when not given
  std::string system;
};

// The head, the summary and the table of months (oldest first).
std::string archive_html_start(const ArchiveNames& names, std::span<const MonthOverview> months);

// The section of characteristic k with its plots (the <svg> of archive_plot_svg and of
// archive_curves_svg).
std::string archive_html_section(int k, std::string_view plot_svg, std::string_view curves_svg);

// The page ends with page_end() (page_frame.hpp).

}  // namespace saotables
