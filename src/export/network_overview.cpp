/*
 * Sums up one station's months for the overview, as a text span and a total.
 */
#include "export/network_overview.hpp"

namespace saotables {

std::string station_months_span(const NetworkStation& station) {
  if (station.months.empty()) return "no months";
  // Front and back are the span's ends only if months are in date order.
  const std::string first = year_month_text(station.months.front().month);
  const std::string last = year_month_text(station.months.back().month);
  return first == last ? first : first + " to " + last;
}

std::int64_t station_soundings(const NetworkStation& station) {
  std::int64_t soundings = 0;
  for (const MonthOverview& month : station.months) soundings += month.soundings;
  return soundings;
}

}  // namespace saotables
