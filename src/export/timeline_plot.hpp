// The plot of one characteristic over the month as SVG (timeline-<name>.svg): x the date and
// time across the month's days, y the characteristic in its unit; every filed sounding's value
// (in table units, as filed) as a dot, in front of the month's median diurnal curve repeated
// for every day, so that a day that leaves its usual course (a storm, a disturbed day) stands
// out.
#pragma once

#include <string>

#include "core/month_store.hpp"
#include "export/month_description.hpp"
#include "stats/month_tables.hpp"

namespace saotables {

// The <svg> element (class "timeline"), fit to stand in an HTML page or, after an XML
// declaration, in a file of its own.
std::string timeline_plot_svg(int k, const MonthStore& store, const CharacteristicMonth& month,
                              const MonthDescription& description);

}  // namespace saotables
