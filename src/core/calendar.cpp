#include "core/calendar.hpp"

#include <array>

namespace saotables {

namespace {

// Indexed by the month 1..12 (entry 0 unused). month_start(m) is the day of a common year on
// which month m + 1 begins.
constexpr std::array<std::int16_t, 13> kMonthStart{0,   32,  60,  91,  121, 152, 182,
                                                   213, 244, 274, 305, 335, 366};
constexpr std::array<std::int16_t, 13> kMonthLength{0,  31, 28, 31, 30, 31, 30,
                                                    31, 31, 30, 31, 30, 31};

}  // namespace

CalendarDate day_of_year_to_date(std::int16_t year, std::int16_t day_of_year) {
  // Every year divisible by 4 is a leap year, the century years included.
  const int leap = year % 4 == 0 ? 1 : 0;
  if (day_of_year < 32) return {1, day_of_year, 31};
  for (int m = 2; m <= 12; ++m) {
    if (kMonthStart[m] + leap <= day_of_year) continue;
    if (m == 2) {
      return {2, static_cast<std::int16_t>(day_of_year - 31),
              static_cast<std::int16_t>(28 + leap)};
    }
    return {static_cast<std::int16_t>(m),
            static_cast<std::int16_t>(day_of_year - kMonthStart[m - 1] - leap + 1),
            kMonthLength[m]};
  }
  return {};  // past the end of the year: no date
}

std::int16_t day_of_year_of(std::int16_t year, std::int16_t month, std::int16_t day) {
  if (month < 1 || month > 12 || day < 1) return 0;
  const int leap = year % 4 == 0 ? 1 : 0;
  const int length = month == 2 ? 28 + leap : kMonthLength[month];
  if (day > length) return 0;
  const int first = month == 1 ? 1 : kMonthStart[month - 1] + (month > 2 ? leap : 0);
  return static_cast<std::int16_t>(first + day - 1);
}

}  // namespace saotables
