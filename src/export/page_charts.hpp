// The small pictures of the export page's summary, as inline SVG: the soundings filed per day,
// and the median by hour of a characteristic.
#pragma once

#include "export/month_description.hpp"
#include "export/xml_writer.hpp"
#include "stats/month_tables.hpp"

namespace saotables {

// Bars of the soundings filed per day, with each day's number under its bar.
void soundings_chart(XmlWriter& html, const MonthDescription& description);

// The median over the day, small (class "spark"): the overview's picture of a characteristic.
void sparkline(XmlWriter& html, const CharacteristicMonth& month);

}  // namespace saotables
