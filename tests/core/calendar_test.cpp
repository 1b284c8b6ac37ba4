// Day of the year to month, day of the month and month length.
#include "core/calendar.hpp"

#include <gtest/gtest.h>

namespace saotables {
namespace {

struct DateCase {
  int year, day_of_year;
  int month, day, month_length;
};

TEST(DayOfYearToDate, MonthEdgesAndLeapYears) {
  const DateCase cases[] = {
      {1996, 60, 2, 29, 29},  {1995, 60, 3, 1, 31},   {1996, 61, 3, 1, 31},
      {1996, 366, 12, 31, 31}, {1995, 365, 12, 31, 31}, {1995, 31, 1, 31, 31},
      {1995, 32, 2, 1, 28},   {1995, 59, 2, 28, 28},  {1900, 60, 2, 29, 29},
      {1995, 335, 12, 1, 31}, {1995, 334, 11, 30, 30}, {1995, 1, 1, 1, 31},
      {2000, 32, 2, 1, 29},   {2005, 60, 3, 1, 31},   {2004, 244, 8, 31, 31},
  };
  for (const DateCase& c : cases) {
    const CalendarDate date = day_of_year_to_date(static_cast<std::int16_t>(c.year),
                                                  static_cast<std::int16_t>(c.day_of_year));
    EXPECT_EQ(date.month, c.month) << c.year << " day " << c.day_of_year;
    EXPECT_EQ(date.day, c.day) << c.year << " day " << c.day_of_year;
    EXPECT_EQ(date.month_length, c.month_length) << c.year << " day " << c.day_of_year;
  }
}

// Walking through a whole year, each day follows the one before: the day of the month goes
// up by one, or the month goes up by one and the day starts at 1 after the last day.
TEST(DayOfYearToDate, EveryDayOfTheYearFollowsTheOneBefore) {
  for (const int year : {1995, 1996}) {
    const int days = year % 4 == 0 ? 366 : 365;
    CalendarDate before = day_of_year_to_date(static_cast<std::int16_t>(year), 1);
    int total_of_month_lengths = before.month_length;
    for (int d = 2; d <= days; ++d) {
      const CalendarDate date =
          day_of_year_to_date(static_cast<std::int16_t>(year), static_cast<std::int16_t>(d));
      if (date.month == before.month) {
        EXPECT_EQ(date.day, before.day + 1) << year << " day " << d;
        EXPECT_EQ(date.month_length, before.month_length) << year << " day " << d;
      } else {
        EXPECT_EQ(date.month, before.month + 1) << year << " day " << d;
        EXPECT_EQ(before.day, before.month_length) << year << " day " << d;
        EXPECT_EQ(date.day, 1) << year << " day " << d;
        total_of_month_lengths += date.month_length;
      }
      before = date;
    }
    EXPECT_EQ(before.month, 12);
    EXPECT_EQ(total_of_month_lengths, days);
  }
}

TEST(DayOfYearToDate, PastTheEndOfTheYearGivesNoMonth) {
  EXPECT_EQ(day_of_year_to_date(1995, 366).month, 0);
  EXPECT_EQ(day_of_year_to_date(1996, 367).month, 0);
}

}  // namespace
}  // namespace saotables
