// The seven statistics per hour of one characteristic, and the slash_free flag.
#include "stats/monthly_statistics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace saotables {
namespace {

constexpr std::int16_t kLimit = 900;

struct MonthlyStatisticsTest : ::testing::Test {
  std::unique_ptr<MonthStore> store = std::make_unique<MonthStore>();
  HourPickTable picks{};
  HourStatistics statistics{};
  std::int16_t slash_free = -1;
  void SetUp() override {
    initialise(*store);
    store->days_in_month = 31;
  }
  ValueTable& values() { return store->values[1]; }
  LetterTable& letters() { return store->letters[1]; }
  // Day d + 1 gets list[d] as the value of the sounding chosen for the column; each column
  // has a sounding number of its own (the column's), so the columns do not share values.
  void pick(int column, const std::vector<int>& list, char letter = ' ') {
    for (std::size_t d = 0; d < list.size(); ++d) {
      const int day = static_cast<int>(d) + 1;
      store->sounding_count[day] = kHourColumns;
      picks[day][column] = static_cast<std::int16_t>(column);
      values()[day][column] = static_cast<std::int16_t>(list[d]);
      letters()[day][column] = letter;
    }
  }
  void run() {
    compute_monthly_statistics(*store, picks, values(), letters(), slash_free, kLimit,
                               statistics);
  }
};

std::vector<int> counting(int from, int to, int step = 1) {
  std::vector<int> list;
  for (int v = from; v <= to; v += step) list.push_back(v);
  return list;
}

std::vector<int> reversed(std::vector<int> list) {
  std::reverse(list.begin(), list.end());
  return list;
}

struct StatisticsCase {
  const char* what;
  std::vector<int> values;
  int med, no, uq, lq, qr, ud, ld;
};

TEST_F(MonthlyStatisticsTest, TableOfCases) {
  const StatisticsCase cases[] = {
      {"no value", {}, 0, 0, 0, 0, 0, 0, 0},
      {"one value", {123}, 123, 1, 0, 0, 0, 0, 0},
      {"two values: mean rounded down", {104, 101}, 102, 2, 0, 0, 0, 0, 0},
      {"three values", {121, 100, 110}, 110, 3, 115, 105, 10, 0, 0},
      {"four values", {40, 10, 30, 20}, 25, 4, 35, 15, 20, 0, 0},
      {"nine values", counting(1, 9), 5, 9, 7, 2, 5, 0, 0},
      {"ten values: upper quartile of the 8th and 9th", reversed(counting(10, 100, 10)), 55,
       10, 85, 30, 55, 100, 10},
      {"eleven values", counting(1, 11), 6, 11, 9, 3, 6, 11, 1},
      {"twenty values", reversed(counting(1, 20)), 10, 20, 15, 5, 10, 19, 2},
      {"thirty-one values", reversed(counting(1, 31)), 16, 31, 24, 8, 16, 29, 3},
      {"the limits: 899 is used, 900 and above and 0 are not", {900, 899, 999, 9999, 0}, 899,
       1, 0, 0, 0, 0, 0},
      {"negative values, means toward zero", {-9, -4}, -6, 2, 0, 0, 0, 0, 0},
  };
  for (const StatisticsCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    pick(24, c.values);
    run();
    EXPECT_EQ(statistics[kMedian][24], c.med);
    EXPECT_EQ(statistics[kCount][24], c.no);
    EXPECT_EQ(statistics[kUpperQuartile][24], c.uq);
    EXPECT_EQ(statistics[kLowerQuartile][24], c.lq);
    EXPECT_EQ(statistics[kQuartileRange][24], c.qr);
    EXPECT_EQ(statistics[kUpperDecile][24], c.ud);
    EXPECT_EQ(statistics[kLowerDecile][24], c.ld);
    for (int row = kMedian; row <= kQuartileRange; ++row) {
      EXPECT_EQ(statistics[row][1], 0) << "column 1, row " << row;
    }
  }
}

// The two ranks whose mean is each quartile, for the counts of every pattern of the table:
// with the values 10, 20, ..., 10 N the quartile is 5 times the sum of its ranks.
TEST_F(MonthlyStatisticsTest, QuartileRanks) {
  struct Ranks {
    int n, lo1, lo2, up1, up2;
  };
  const Ranks ranks[] = {{3, 1, 2, 2, 3},     {5, 1, 2, 4, 5},     {6, 2, 2, 5, 5},
                         {8, 2, 3, 6, 7},     {10, 3, 3, 8, 9},    {11, 3, 3, 9, 9},
                         {12, 3, 4, 9, 10},   {13, 3, 4, 10, 11},  {16, 4, 5, 12, 13},
                         {19, 5, 5, 15, 15},  {21, 5, 6, 16, 17},  {24, 6, 7, 18, 19},
                         {26, 7, 7, 20, 20},  {29, 7, 8, 22, 23},  {31, 8, 8, 24, 24}};
  for (const Ranks& r : ranks) {
    SCOPED_TRACE(r.n);
    SetUp();
    pick(5, reversed(counting(10, 10 * r.n, 10)));
    run();
    EXPECT_EQ(statistics[kLowerQuartile][5], 5 * (r.lo1 + r.lo2));
    EXPECT_EQ(statistics[kUpperQuartile][5], 5 * (r.up1 + r.up2));
  }
}

TEST_F(MonthlyStatisticsTest, OnlyChosenSoundingsOfTheMonthsDays) {
  pick(3, {50, 60, 70});
  // A second sounding on day 1 that was not chosen, and a chosen one on a day past the month.
  values()[1][2] = 10;
  store->days_in_month = 28;
  store->sounding_count[29] = 3;
  picks[29][3] = 3;
  values()[29][3] = 20;
  run();
  EXPECT_EQ(statistics[kCount][3], 3);
  EXPECT_EQ(statistics[kLowerQuartile][3], 55);
}

TEST_F(MonthlyStatisticsTest, SlashFreeClearedOnlyByAUsedValue) {
  pick(7, {100, 110});
  run();
  EXPECT_EQ(slash_free, 1);

  // "/" on values that are left out, and on a sounding that was not chosen.
  pick(8, {0, 900, 9999}, '/');
  store->sounding_count[4] = 2;
  letters()[4][2] = '/';
  values()[4][2] = 100;
  run();
  EXPECT_EQ(slash_free, 1);

  // One used value with "/" in one hour is enough for the whole page.
  letters()[2][7] = '/';
  run();
  EXPECT_EQ(slash_free, 0);
}

TEST_F(MonthlyStatisticsTest, EachCallStartsAfresh) {
  pick(12, counting(1, 15), '/');
  run();
  ASSERT_EQ(slash_free, 0);
  ASSERT_EQ(statistics[kCount][12], 15);

  // The next characteristic: no values at all.
  compute_monthly_statistics(*store, picks, store->values[2], store->letters[2], slash_free,
                             kLimit, statistics);
  EXPECT_EQ(slash_free, 1);
  for (int row = kMedian; row <= kQuartileRange; ++row) {
    for (int column = 1; column <= kHourColumns; ++column) {
      EXPECT_EQ(statistics[row][column], 0) << "row " << row << " column " << column;
    }
  }
}

TEST(SortAscending, SortsTheFirstNInPlace) {
  std::vector<std::int16_t> list{5, -3, 900, 0, -3, 12, 7, 1};
  sort_ascending(6, list);
  EXPECT_EQ(list, (std::vector<std::int16_t>{-3, -3, 0, 5, 12, 900, 7, 1}));

  std::vector<std::int16_t> full(31);
  std::iota(full.rbegin(), full.rend(), std::int16_t{-15});
  sort_ascending(31, full);
  EXPECT_TRUE(std::is_sorted(full.begin(), full.end()));
  EXPECT_EQ(full.front(), -15);

  std::vector<std::int16_t> one{42};
  sort_ascending(1, one);
  EXPECT_EQ(one[0], 42);
}

}  // namespace
}  // namespace saotables
