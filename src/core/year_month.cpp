/*
 * Formats a month as text and steps to its neighbours, carrying into the year at December and
 * January.
 */
#include "core/year_month.hpp"

namespace saotables {

std::string year_month_text(YearMonth month) {
  std::string text(7, '-');
  int year = month.year;
  // Fills the year from its last digit back, with leading zeros: 987 becomes "0987". Index 4 keeps
  // its dash.
  for (int i = 3; i >= 0; --i, year /= 10) text[i] = static_cast<char>('0' + year % 10);
  text[5] = static_cast<char>('0' + month.month / 10);
  text[6] = static_cast<char>('0' + month.month % 10);
  return text;
}

YearMonth next_month(YearMonth month) {
  if (month.month == 12) return {static_cast<std::int16_t>(month.year + 1), 1};
  return {month.year, static_cast<std::int16_t>(month.month + 1)};
}

YearMonth previous_month(YearMonth month) {
  if (month.month == 1) return {static_cast<std::int16_t>(month.year - 1), 12};
  return {month.year, static_cast<std::int16_t>(month.month - 1)};
}

}  // namespace saotables
