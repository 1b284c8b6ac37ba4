// The plot of one characteristic over the month as SVG (timeline-<name>.svg): x the date and
// time across the month's days, y the characteristic in its unit; every filed sounding's value
// (in table units, as filed) as a dot, in front of the month's median diurnal curve repeated
// for every day, so that a day that leaves its usual course (a storm, a disturbed day) stands
// out.
#pragma once

#include "core/month_store.hpp"
#include "export/month_description.hpp"
#include "export/xml_writer.hpp"
#include "stats/month_tables.hpp"

namespace saotables {

// Writes the <svg> element (class "timeline") with `out`, fit to stand in an HTML page or,
// after an XML declaration, in a file of its own. The elements of `out` stay open.
void write_timeline_plot(XmlWriter& out, int k, const MonthStore& store,
                         const CharacteristicMonth& month, const MonthDescription& description);

}  // namespace saotables
