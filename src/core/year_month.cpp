/*
 * Converts months to and from the fixed seven-character form YYYY-MM and steps across year ends.
 */
#include "core/year_month.hpp"

namespace saotables {

std::string year_month_text(YearMonth month) {
  std::string text(7, '-');
  int year = month.year;
  // Fills from the units digit leftwards, so a year below 1000 is padded with zeros: 987 becomes
  // "0987".
  for (int i = 3; i >= 0; --i, year /= 10) text[i] = static_cast<char>('0' + year % 10);
  text[5] = static_cast<char>('0' + month.month / 10);
  text[6] = static_cast<char>('0' + month.month % 10);
  return text;
}

YearMonth next_month(YearMonth month) {
  // 2020-12 becomes 2021-01.
  if (month.month == 12) return {static_cast<std::int16_t>(month.year + 1), 1};
  return {month.year, static_cast<std::int16_t>(month.month + 1)};
}

YearMonth previous_month(YearMonth month) {
  if (month.month == 1) return {static_cast<std::int16_t>(month.year - 1), 12};
  return {month.year, static_cast<std::int16_t>(month.month - 1)};
}

bool read_year_month_text(std::string_view text, YearMonth& month) {
  const auto digit = [&text](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  // Must come before any call of digit, which indexes text without a bounds check.
  if (text.size() != 7 || text[4] != '-') return false;
  for (const std::size_t i : {0, 1, 2, 3, 5, 6}) {
    if (!digit(i)) return false;
  }
  const int year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 +
                   (text[3] - '0');
  const int number = (text[5] - '0') * 10 + (text[6] - '0');
  if (number < 1 || number > 12) return false;
  // Assigned only after every check has passed, so "2020-13" leaves the caller's month untouched.
  month = {static_cast<std::int16_t>(year), static_cast<std::int16_t>(number)};
  return true;
}

}  // namespace saotables
