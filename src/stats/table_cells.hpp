// What each cell of a characteristic's page holds, read from the month store, the hourly
// selection and the statistics: the month's tables are made of these cells, and the pages and
// the exports both read those tables, so both show the same numbers.
#pragma once

#include <cstdint>

#include "core/month_store.hpp"
#include "stats/hourly_selection.hpp"

namespace saotables {

// Values at or above this are left out of the statistics, and above it out of the day lines.
constexpr std::int16_t kValueLimit = 900;

// The hour column of hour h (0..23 UT): 00 UT is column 24.
constexpr int column_of_hour(int h) { return h == 0 ? kHourColumns : h; }

// The cell of a day line: blank, or the value followed by "/" and the letter.
struct DayCell {
  bool shown = false;
  std::int16_t value = 0;
  char letter = ' ';
};

// The cell of `day` at hour h (0..23) of the characteristic with these values and letters: the
// sounding picks chose, blank when there is none, its value is 0 or above value_limit.
DayCell day_cell(const HourPickTable& picks, const ValueTable& values, const LetterTable& letters,
                 int day, int h, std::int16_t value_limit);

// The letter after the "/" of every statistic's cell: "/" when a value with the letter "/"
// went into the statistics (slash_free 0), else a blank.
constexpr char statistics_letter(std::int16_t slash_free) { return slash_free == 1 ? ' ' : '/'; }

}  // namespace saotables
