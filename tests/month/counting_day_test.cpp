// The day a sounding counts for: from 23:55 on the next day's 00 UT, across a month's and a
// year's end.
#include "month/counting_day.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace saotables {
namespace {

TEST(CountingDay, FromTwentyFiveToMidnightOnTheNextDayCounts) {
  struct Case {
    SoundingStamp stamp;  // year, day of year, hour, minute, second
    YearMonth month;
    int day;
    int month_length;
    bool from_month_before;
  };
  const std::vector<Case> cases{
      {{2020, 95, 12, 0, 0}, {2020, 4}, 4, 30, false},     // 4 April 2020 (a leap year)
      {{2020, 95, 23, 54, 59}, {2020, 4}, 4, 30, false},   // before 23:55: its own day
      {{2020, 95, 23, 55, 0}, {2020, 4}, 5, 30, false},    // from 23:55: the next day
      {{2020, 91, 23, 57, 0}, {2020, 4}, 1, 30, true},     // 31 March: 1 April
      {{2020, 60, 23, 55, 0}, {2020, 3}, 1, 31, true},     // 29 February 2020: 1 March
      {{2021, 59, 23, 59, 60}, {2021, 3}, 1, 31, true},    // 28 February 2021: 1 March
      {{2020, 366, 23, 58, 0}, {2021, 1}, 1, 31, true},    // 31 December: 1 January
      {{2021, 334, 23, 56, 0}, {2021, 12}, 1, 31, true},   // 30 November: 1 December
      {{2021, 365, 0, 0, 0}, {2021, 12}, 31, 31, false},
  };
  for (const Case& c : cases) {
    const CountingDay counting = counting_day(c.stamp);
    const std::string which = std::to_string(c.stamp.year) + " day " +
                              std::to_string(c.stamp.day_of_year) + " " +
                              std::to_string(c.stamp.hour) + ":" + std::to_string(c.stamp.minute);
    EXPECT_EQ(counting.month, c.month) << which;
    EXPECT_EQ(counting.day, c.day) << which;
    EXPECT_EQ(counting.month_length, c.month_length) << which;
    EXPECT_EQ(counting.from_month_before, c.from_month_before) << which;
  }
}

}  // namespace
}  // namespace saotables
