// Day of the year to calendar date.
#pragma once

#include <cstdint>

namespace saotables {

struct CalendarDate {
  std::int16_t month = 0;
  std::int16_t day = 0;
  std::int16_t month_length = 0;
};

// year: four digits; day_of_year from 1 to 365, or 366 when the year is divisible by 4.
CalendarDate day_of_year_to_date(std::int16_t year, std::int16_t day_of_year);

// The day of the year of a date by the same calendar, or 0 when the date does not exist
// (a month outside 1..12, a day outside the month).
std::int16_t day_of_year_of(std::int16_t year, std::int16_t month, std::int16_t day);

}  // namespace saotables
