// The seven statistics of each hour of one characteristic.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/month_store.hpp"
#include "stats/hourly_selection.hpp"

namespace saotables {

enum StatisticsRow : int {
  kMedian = 1,
  kCount = 2,
  kUpperQuartile = 3,
  kLowerQuartile = 4,
  kUpperDecile = 5,
  kLowerDecile = 6,
  kQuartileRange = 7,
};

// The fewest values of an hour that give its quartiles (and their range), and its deciles.
constexpr int kQuartileValues = 3;
constexpr int kDecileValues = 10;

// Whether an hour of `count` values has the statistic: the count always, the median from one
// value, the quartiles and their range from kQuartileValues, the deciles from kDecileValues.
// A statistic the hour does not have is 0.
constexpr bool statistic_defined(StatisticsRow row, int count) {
  switch (row) {
    case kCount:
      return true;
    case kMedian:
      return count >= 1;
    case kUpperQuartile:
    case kLowerQuartile:
    case kQuartileRange:
      return count >= kQuartileValues;
    case kUpperDecile:
    case kLowerDecile:
      return count >= kDecileValues;
  }
  return false;
}

// [row 1..7][column 1..24]; index 0 unused.
using HourStatistics = std::array<std::array<std::int16_t, kHourColumns + 1>, 8>;

// Statistics of one characteristic (its values and letters tables), over the soundings that
// picks chose on days 1..days_in_month. slash_free becomes 0 when a used value has the letter
// '/', else 1.
void compute_monthly_statistics(const MonthStore& store, const HourPickTable& picks,
                                const ValueTable& values, const LetterTable& letters,
                                std::int16_t& slash_free, std::int16_t value_limit,
                                HourStatistics& statistics);

// Puts the first n entries of list in ascending order.
void sort_ascending(int n, std::span<std::int16_t> list);

}  // namespace saotables
