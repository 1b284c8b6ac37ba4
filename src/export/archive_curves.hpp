// The plot of one characteristic's median diurnal curves over an archive as SVG
// (curves-<name>.svg): x the hour (0-24 UT), y the characteristic in its unit, a line through
// each month's medians by hour, coloured by the month's season (December to February, March to
// May, June to August, September to November), each line's <title> naming its month.
#pragma once

#include <span>
#include <string>

#include "export/archive_overview.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

// Writes the <svg> element (class "curves") with `out`, fit to stand in an HTML page or,
// after an XML declaration, in a file of its own. months are oldest first; station may be "".
// The elements of `out` stay open.
void write_archive_curves(XmlWriter& out, int k, std::span<const MonthOverview> months,
                          const std::string& station);

// The same <svg> as one string: for a few months.
std::string archive_curves_svg(int k, std::span<const MonthOverview> months,
                               const std::string& station);

}  // namespace saotables
