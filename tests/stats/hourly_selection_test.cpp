// Which sounding stands for each day and hour column.
#include "stats/hourly_selection.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace saotables {
namespace {

struct HourlySelectionTest : ::testing::Test {
  std::unique_ptr<MonthStore> store = std::make_unique<MonthStore>();
  HourPickTable picks{};
  void SetUp() override {
    initialise(*store);
    store->days_in_month = 30;
  }
  // Files soundings of the given times (HHMMSS) under the day, in this order.
  void file(int day, std::initializer_list<int> times) {
    for (const int time : times) {
      const int n = ++store->sounding_count[day];
      store->sounding_time[day][n] = time;
    }
  }
  // The one column of the day that received a sounding, 0 when none did.
  int only_column(int day) const {
    int found = 0;
    for (int column = 1; column <= kHourColumns; ++column) {
      if (picks[day][column] == 0) continue;
      EXPECT_EQ(found, 0) << "day " << day << " has picks in columns " << found << " and "
                          << column;
      found = column;
    }
    return found;
  }
};

TEST_F(HourlySelectionTest, WindowsOfFiveWholeMinutes) {
  struct Case {
    int time;
    int column;  // 0: stands for no hour
  };
  const Case cases[] = {
      {120559, 12}, {120600, 0},  {115500, 12}, {115459, 0},  {120000, 12},
      {5600, 1},    {0, 24},      {559, 24},    {600, 0},     {235500, 24},
      {235959, 24}, {230500, 23}, {5459, 0},    {125400, 0},  {130000, 13},
  };
  int day = 0;
  for (const Case& c : cases) file(++day, {c.time});
  picks = select_hourly_soundings(*store);
  day = 0;
  for (const Case& c : cases) {
    ++day;
    EXPECT_EQ(only_column(day), c.column) << "time " << c.time;
    if (c.column != 0) {
      EXPECT_EQ(picks[day][c.column], 1) << "time " << c.time;
    }
  }
}

TEST_F(HourlySelectionTest, EqualDistanceTheLaterStoredWins) {
  file(1, {115800, 120200});
  file(2, {120200, 115800});
  file(3, {115559, 120500});  // seconds play no part: both at distance 5
  picks = select_hourly_soundings(*store);
  EXPECT_EQ(picks[1][12], 2);
  EXPECT_EQ(picks[2][12], 2);
  EXPECT_EQ(picks[3][12], 2);
}

TEST_F(HourlySelectionTest, NearerWinsWhateverTheOrder) {
  file(1, {120000, 120400});
  file(2, {120400, 120000});
  file(3, {120400, 120300, 120100, 120200});
  picks = select_hourly_soundings(*store);
  EXPECT_EQ(picks[1][12], 1);
  EXPECT_EQ(picks[2][12], 2);
  EXPECT_EQ(picks[3][12], 3);
}

// The filing puts 23:55 to 23:59 under the next day, where they compete with the
// first minutes of that day for 00 UT.
TEST_F(HourlySelectionTest, ColumnTwentyFourFromBothDays) {
  file(6, {300, 235800});
  file(7, {235800, 300});
  picks = select_hourly_soundings(*store);
  EXPECT_EQ(picks[6][24], 2);
  EXPECT_EQ(picks[7][24], 1);
  EXPECT_EQ(picks[6][1], 0);
}

// Only a damaged record holds such a minute: it goes to the next column with 60 - m, which is
// 0 or less, and competes with that distance.
TEST_F(HourlySelectionTest, MinuteAboveFiftyNine) {
  file(1, {120000, 116100});  // distance -1 beats 0
  file(2, {116100, 120000});  // 0 does not beat -1
  file(3, {120000, 116000});  // 0 against 0: the later one
  file(4, {236100});          // the next column of 23 h is 24, same day
  picks = select_hourly_soundings(*store);
  EXPECT_EQ(picks[1][12], 2);
  EXPECT_EQ(picks[2][12], 1);
  EXPECT_EQ(picks[3][12], 2);
  EXPECT_EQ(picks[4][24], 1);
}

TEST_F(HourlySelectionTest, DaysPastTheMonthAndEmptyDays) {
  store->days_in_month = 28;
  file(29, {120000});
  file(31, {0});
  file(5, {123000, 3000});  // none near a full hour
  picks = select_hourly_soundings(*store);
  EXPECT_EQ(only_column(29), 0);
  EXPECT_EQ(only_column(31), 0);
  EXPECT_EQ(only_column(5), 0);
  EXPECT_EQ(only_column(4), 0);
}

TEST_F(HourlySelectionTest, EveryMinuteOfADay) {
  // A full day at one sounding a minute, as many as a day holds.
  for (int minute = 0; minute < 1440; ++minute) {
    file(1, {(minute / 60) * 10000 + (minute % 60) * 100});
  }
  picks = select_hourly_soundings(*store);
  for (int column = 1; column <= 23; ++column) {
    EXPECT_EQ(picks[1][column], column * 60 + 1) << column;  // the full hour
  }
  EXPECT_EQ(picks[1][24], 1);  // 00:00, no 23:5x under the same day is nearer
}

}  // namespace
}  // namespace saotables
