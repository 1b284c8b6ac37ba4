// The month's tables, computed once from the month store and then only read: the hourly
// selection, and each characteristic's day cells and statistics, as the pages and the exports
// show them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/month_store.hpp"
#include "stats/hourly_selection.hpp"
#include "stats/monthly_statistics.hpp"
#include "stats/table_cells.hpp"

namespace saotables {

constexpr int kHours = 24;

struct CharacteristicMonth {
  HourStatistics statistics{};  // [row][column], as the page's statistics lines show them
  std::int16_t slash_free = 1;
  std::array<std::array<DayCell, kHours>, kDays + 1> cells{};  // [day 1..days][hour 0..23]
};

struct MonthTables {
  int days = 0;  // day lines of every page
  HourPickTable hour_pick{};  // the sounding that stands for each day and hour column
  std::array<CharacteristicMonth, kCharacteristics + 1> characteristics{};  // [1..14]
};

// The seven statistics as the exports name them, in the order of the page's lines.
struct StatisticsName {
  std::string_view key;         // statistics.csv's column, month.json's key
  std::string_view page_label;  // the page's line
  StatisticsRow row;
};

constexpr std::array<StatisticsName, 7> kStatisticsNames{{
    {"median", "Med", kMedian},
    {"count", "NO", kCount},
    {"upper_quartile", "UQ", kUpperQuartile},
    {"lower_quartile", "LQ", kLowerQuartile},
    {"quartile_range", "QR", kQuartileRange},
    {"upper_decile", "UD", kUpperDecile},
    {"lower_decile", "LD", kLowerDecile},
}};

// Runs the hourly selection, then computes every characteristic's statistics and cells. The
// store is left as it is.
std::unique_ptr<const MonthTables> compute_month_tables(const MonthStore& store);

// The statistic of hour h (0..23), or nothing where the hour's count does not give it.
std::optional<std::int16_t> statistic_at(const CharacteristicMonth& month, StatisticsRow row,
                                         int h);
std::optional<std::int16_t> statistic_at(const HourStatistics& statistics, StatisticsRow row,
                                         int h);

// The number of day cells with a value, of the days with one, and the smallest and largest
// of those values.
struct DayValues {
  int count = 0;
  int days = 0;
  std::int16_t smallest = 0;
  std::int16_t largest = 0;
};
DayValues day_values(const CharacteristicMonth& month, int days);

}  // namespace saotables
