/*
 * Finds a day line's cell in two lookups: the hour's column gives the picked sounding, whose index
 * then selects both value and letter.
 */
#include "stats/table_cells.hpp"

namespace saotables {

DayCell day_cell(const HourPickTable& picks, const ValueTable& values, const LetterTable& letters,
                 int day, int h, std::int16_t value_limit) {
  const int j = picks[day][column_of_hour(h)];
  if (j == 0) return {};
  const std::int16_t value = values[day][j];
  if (value == 0 || value > value_limit) return {};
  return {true, value, letters[day][j]};
}

}  // namespace saotables
