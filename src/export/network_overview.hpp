// What the network's overview keeps of each station once its months are written: its code,
// names and position, and the overview of each of its months.
#pragma once

#include <cstdint>
#include <string>

#include "export/archive_overview.hpp"
#include "export/overview_months.hpp"

namespace saotables {

struct NetworkStation {
  std::string code;     // its URSI code, NOCODE for none
  std::string station;  // its names, clean text ("" where none is known)
  std::string system;
  float latitude = 0;   // as its last month gives them
  float longitude = 0;
  OverviewMonths months;  // oldest first
};

// "2017-09 to 2020-04", or the one month.
std::string station_months_span(const NetworkStation& station);

std::int64_t station_soundings(const NetworkStation& station);

}  // namespace saotables
