// The plot of one characteristic over an archive as SVG: a row per month (oldest at the top),
// a column per hour (00-23 UT), each cell shaded by the month's median of that hour, from the
// archive's lowest median (light) to its highest (dark); a cell's <title> gives the month, the
// hour, the median and its count. A cell without a median stays empty.
#pragma once

#include <span>
#include <string>

#include "export/archive_overview.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

// "<station>: <what>, <first month> to <last month>", as the archive's plots are titled.
std::string archive_plot_title(const std::string& what, std::span<const MonthOverview> months,
                               const std::string& station);

// Writes the <svg> element (class "archive-plot") with `out`, fit to stand in an HTML page
// or, after an XML declaration, in a file of its own. months are oldest first; station may be
// "". The elements of `out` stay open.
void write_archive_plot(XmlWriter& out, int k, std::span<const MonthOverview> months,
                        const std::string& station);

// The same <svg> as one string: for a few months.
std::string archive_plot_svg(int k, std::span<const MonthOverview> months,
                             const std::string& station);

}  // namespace saotables
