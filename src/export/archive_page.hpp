// The overview page of an archive (index.html beside the months' folders): self-contained as
// the month's page (inline CSS and SVG, no script, nothing fetched): the months with their
// soundings, each linked to its own page, then a section per characteristic with its archive
// plot. Written through one writer in parts as they fill, so the page never stands whole in
// memory, whatever the number of months.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/left_out_inputs.hpp"
#include "export/archive_overview.hpp"
#include "export/xml_writer.hpp"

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

// Writes the head, the summary (with the months' soundings that repeat a time stamp, and the
// inputs left out, where there are any) and the table of months (oldest first), leaving
// <html>, <body> and <main> open in `html` for the sections.
void archive_html_start(XmlWriter& html, const ArchiveNames& names,
                        std::span<const MonthOverview> months, const ArchiveNotes& notes);

// Writes the section of characteristic k with its plots (archive_plot.hpp, archive_curves.hpp).
void archive_html_section(XmlWriter& html, int k, std::span<const MonthOverview> months,
                          const std::string& station);

// The page ends with page_end() (page_frame.hpp), after the sections.

}  // namespace saotables
