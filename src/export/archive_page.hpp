// The overview page of an archive (index.html beside the months' folders): self-contained as
// the month's page (inline CSS and SVG, no script, nothing fetched): the months with their
// soundings, each linked to its own page, then a section per characteristic with its archive
// plot. Written in parts so the page never stands whole in memory.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/left_out_inputs.hpp"
#include "export/archive_overview.hpp"

namespace saotables {

struct ArchiveNames {
  std::string station;  // clean text, "" when not given
  std::string system;
};

// What the summary tells of the run besides its months.
struct ArchiveNotes {
  const LeftOutInputs& left_out;  // the count of the inputs left out, and the first of them
  bool repeats_dropped = false;   // the soundings that repeat a time stamp were left out
};

// The head, the summary (with the months' soundings that repeat a time stamp, and the inputs
// left out, where there are any) and the table of months (oldest first).
std::string archive_html_start(const ArchiveNames& names, std::span<const MonthOverview> months,
                               const ArchiveNotes& notes);

// The section of characteristic k with its plots (the <svg> of archive_plot_svg and of
// archive_curves_svg).
std::string archive_html_section(int k, std::string_view plot_svg, std::string_view curves_svg);

// The page ends with page_end() (page_frame.hpp).

}  // namespace saotables
