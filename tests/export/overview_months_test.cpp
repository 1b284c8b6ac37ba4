// The months an overview keeps: they stay as they were put in while the array grows past its
// first pages, go with a move, and sort as a range.
#include "export/overview_months.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <utility>

namespace saotables {
namespace {

MonthOverview numbered(int i) {
  MonthOverview month;
  month.month = {static_cast<std::int16_t>(1000 + i / 12), static_cast<std::int16_t>(i % 12 + 1)};
  month.soundings = i;
  month.medians[14][23] = static_cast<std::int16_t>(i % 30000);
  month.counts[1][0] = static_cast<std::uint8_t>(i % 256);
  return month;
}

TEST(OverviewMonths, KeepEveryMonthAsItGrowsMovesAndSorts) {
  constexpr int kMonths = 5000;  // some 5 MB: the first mapping grown many times
  OverviewMonths months;
  EXPECT_TRUE(months.empty());
  for (int i = kMonths - 1; i >= 0; --i) months.push_back(numbered(i));
  ASSERT_EQ(months.size(), static_cast<std::size_t>(kMonths));
  EXPECT_EQ(months.front().soundings, kMonths - 1);
  EXPECT_EQ(months.back().soundings, 0);

  OverviewMonths moved = std::move(months);
  EXPECT_TRUE(months.empty());  // NOLINT(bugprone-use-after-move): a moved-from array is empty
  std::sort(moved.begin(), moved.end(),
            [](const MonthOverview& a, const MonthOverview& b) { return a.month < b.month; });
  const std::span<const MonthOverview> view = moved;
  ASSERT_EQ(view.size(), static_cast<std::size_t>(kMonths));
  for (int i = 0; i < kMonths; ++i) {
    const MonthOverview& month = view[static_cast<std::size_t>(i)];
    ASSERT_EQ(month.soundings, i);
    EXPECT_EQ(month.medians[14][23], i % 30000);
    EXPECT_EQ(month.counts[1][0], i % 256);
  }
  months = std::move(moved);
  EXPECT_EQ(months.size(), static_cast<std::size_t>(kMonths));
  months.push_back(numbered(kMonths));
  EXPECT_EQ(months[kMonths].soundings, kMonths);
}

}  // namespace
}  // namespace saotables
