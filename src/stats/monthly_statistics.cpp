#include "stats/monthly_statistics.hpp"

#include <algorithm>

namespace saotables {

namespace {

// The sorted positions (from 1) whose means are the lower and the upper quartile, for
// N = 1..31 values. Rows 1 and 2 are never used. Only the row for 10 values does not mirror
// its lower ranks: its upper quartile is the mean of the 8th and the 9th value.
struct QuartileRank {
  int lo1, lo2, up1, up2;
};
constexpr std::array<QuartileRank, kDays + 1> kQuartileRanks{{
    {0, 0, 0, 0},                                                              // unused
    {1, 1, 1, 1},    {1, 1, 1, 1},    {1, 2, 2, 3},    {1, 2, 3, 4},    {1, 2, 4, 5},
    {2, 2, 5, 5},    {2, 2, 6, 6},    {2, 3, 6, 7},    {2, 3, 7, 8},    {3, 3, 8, 9},
    {3, 3, 9, 9},    {3, 4, 9, 10},   {3, 4, 10, 11},  {4, 4, 11, 11},  {4, 4, 12, 12},
    {4, 5, 12, 13},  {4, 5, 13, 14},  {5, 5, 14, 14},  {5, 5, 15, 15},  {5, 6, 15, 16},
    {5, 6, 16, 17},  {6, 6, 17, 17},  {6, 6, 18, 18},  {6, 7, 18, 19},  {6, 7, 19, 20},
    {7, 7, 20, 20},  {7, 7, 21, 21},  {7, 8, 21, 22},  {7, 8, 22, 23},  {8, 8, 23, 23},
    {8, 8, 24, 24},
}};

std::int16_t mean(std::int16_t a, std::int16_t b) {
  return static_cast<std::int16_t>((a + b) / 2);
}

}  // namespace

void sort_ascending(int n, std::span<std::int16_t> list) {
  // Insertion sort: at most 31 entries.
  for (int i = 1; i < n; ++i) {
    const std::int16_t entry = list[i];
    int j = i - 1;
    for (; j >= 0 && list[j] > entry; --j) list[j + 1] = list[j];
    list[j + 1] = entry;
  }
}

void compute_monthly_statistics(const MonthStore& store, const HourPickTable& picks,
                                const ValueTable& values, const LetterTable& letters,
                                std::int16_t& slash_free, std::int16_t value_limit,
                                HourStatistics& statistics) {
  for (auto& row : statistics) row.fill(0);
  slash_free = 1;

  const int last_day = std::min<int>(store.days_in_month, kDays);
  std::array<std::int16_t, kDays> list{};
  for (int column = 1; column <= kHourColumns; ++column) {
    list.fill(0);
    int n = 0;
    for (int day = 1; day <= last_day; ++day) {
      const int j = picks[day][column];
      if (j == 0) continue;
      const std::int16_t value = values[day][j];
      if (value == 0 || value >= value_limit) continue;
      list[n++] = value;
      if (letters[day][j] == '/') slash_free = 0;
    }
    statistics[kCount][column] = static_cast<std::int16_t>(n);
    if (n == 0) continue;

    sort_ascending(n, list);
    // Positions from 1 at the smallest value.
    const auto at = [&list](int position) { return list[position - 1]; };
    const int half = n / 2;
    statistics[kMedian][column] = n % 2 == 0 ? mean(at(half), at(half + 1)) : at(half + 1);
    if (statistic_defined(kUpperQuartile, n)) {
      const QuartileRank& rank = kQuartileRanks[n];
      const std::int16_t upper = mean(at(rank.up1), at(rank.up2));
      const std::int16_t lower = mean(at(rank.lo1), at(rank.lo2));
      statistics[kUpperQuartile][column] = upper;
      statistics[kLowerQuartile][column] = lower;
      statistics[kQuartileRange][column] = static_cast<std::int16_t>(upper - lower);
    }
    if (statistic_defined(kUpperDecile, n)) {
      const int k = n / 10;
      statistics[kUpperDecile][column] = at(n - k + 1);
      statistics[kLowerDecile][column] = at(k);
    }
  }
}

}  // namespace saotables
