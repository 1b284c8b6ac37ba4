/*
 * Builds a month's tables from its store: one set of hourly picks feeds both the statistics and
 * the day cells of each characteristic. The lookups then only read that result. A statistic is
 * withheld where its hour's count does not support it, and day totals cover shown cells only.
 */
#include "stats/month_tables.hpp"

#include <algorithm>

#include "stats/table_cells.hpp"

namespace saotables {

std::unique_ptr<const MonthTables> compute_month_tables(const MonthStore& store) {
  auto computed = std::make_unique<MonthTables>();
  MonthTables& tables = *computed;
  tables.hour_pick = select_hourly_soundings(store);
  // Bounds the day loops to the rows that `cells` has.
  tables.days = std::clamp<int>(store.days_in_month, 0, kDays);
  for (int k = 1; k <= kCharacteristics; ++k) {
    CharacteristicMonth& month = tables.characteristics[k];
    compute_monthly_statistics(store, tables.hour_pick, store.values[k], store.letters[k],
                               month.slash_free, kValueLimit, month.statistics);
    for (int day = 1; day <= tables.days; ++day) {
      for (int h = 0; h < kHours; ++h) {
        month.cells[day][h] =
            day_cell(tables.hour_pick, store.values[k], store.letters[k], day, h, kValueLimit);
      }
    }
  }
  return computed;
}

std::optional<std::int16_t> statistic_at(const CharacteristicMonth& month, StatisticsRow row,
                                         int h) {
  return statistic_at(month.statistics, row, h);
}

std::optional<std::int16_t> statistic_at(const HourStatistics& statistics, StatisticsRow row,
                                         int h) {
  const int column = column_of_hour(h);
  if (!statistic_defined(row, statistics[kCount][column])) return std::nullopt;
  return statistics[row][column];
}

DayValues day_values(const CharacteristicMonth& month, int days) {
  DayValues found;
  for (int day = 1; day <= days; ++day) {
    const int before = found.count;
    for (const DayCell& cell : month.cells[day]) {
      if (!cell.shown) continue;
      // The first shown value seeds both extremes; comparing with the initial 0 would give 0 as
      // the smallest of 52 and 47. With no shown cell both stay 0, so check count first.
      found.smallest = found.count == 0 ? cell.value : std::min(found.smallest, cell.value);
      found.largest = found.count == 0 ? cell.value : std::max(found.largest, cell.value);
      ++found.count;
    }
    // A day adds one however many of its cells are shown.
    if (found.count > before) ++found.days;
  }
  return found;
}

}  // namespace saotables
