// A month of a year, as a run chooses it and an archive's months are named (YYYY-MM).
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace saotables {

// The last year a month can be of: years are written in four digits.
inline constexpr std::int16_t kLastYear = 9999;

struct YearMonth {
  std::int16_t year = 0;   // four digits
  std::int16_t month = 0;  // 1..12; 0: no month
  friend constexpr auto operator<=>(const YearMonth&, const YearMonth&) = default;
};

// "2020-04": the year in four digits, the month in two.
std::string year_month_text(YearMonth month);

// The month `text` names as "YYYY-MM" (four digits, a dash, the month in two digits), into
// `month`; false, and `month` as it was, for any other text.
bool read_year_month_text(std::string_view text, YearMonth& month);

// The month after, and the month before.
YearMonth next_month(YearMonth month);
YearMonth previous_month(YearMonth month);

}  // namespace saotables
