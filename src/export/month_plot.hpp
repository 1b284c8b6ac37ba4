// The plot of one characteristic's month as SVG: x the hour (0-24 UT), y the characteristic in
// its unit; the decile band, the quartile band, every day's value as a dot, the median as a
// line with a marker per hour (each marker's <title> gives its value), axes, title and legend.
#pragma once

#include <string>

#include "export/month_description.hpp"
#include "stats/month_tables.hpp"

namespace saotables {

// The <svg> element (class "plot"), fit to stand in an HTML page or, after an XML
// declaration, in a file of its own.
std::string month_plot_svg(int k, const CharacteristicMonth& month, int days,
                           const MonthDescription& description);

}  // namespace saotables
