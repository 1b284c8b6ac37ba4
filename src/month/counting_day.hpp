// The day a sounding counts for: its own date, except that a sounding from 23:55 on counts for
// 00 UT of the next day, which may be day 1 of the next month (and year).
#pragma once

#include <cstdint>

#include "core/year_month.hpp"
#include "month/sounding_stamp.hpp"

namespace saotables {

struct CountingDay {
  YearMonth month;                 // the month the sounding counts for
  std::int16_t day = 0;            // its day there, 1..month_length
  std::int16_t month_length = 0;   // the days of that month
  bool from_month_before = false;  // from 23:55 on the last day of the month before
};

// stamp is a usable time stamp (sounding_stamp's).
CountingDay counting_day(const SoundingStamp& stamp);

}  // namespace saotables
