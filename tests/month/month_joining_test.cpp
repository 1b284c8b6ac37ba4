// Soundings without a code joined into their station's month: in time order, day by day, a
// full day counting the rest as lost.
#include "month/month_joining.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace saotables {
namespace {

void add(MonthStore& store, int day, std::int32_t time, std::int16_t fof2) {
  const int n = ++store.sounding_count[day];
  store.sounding_time[day][n] = time;
  store.values[1][day][n] = fof2;
  store.letters[1][day][n] = ' ';
  store.record_values[day][n][1] = static_cast<float>(fof2) / 10 + 0.025F;  // as measured
}

TEST(MonthJoining, SoundingsJoinInTimeOrderAndCountsAdd) {
  auto into = std::make_unique<MonthStore>();
  auto from = std::make_unique<MonthStore>();
  initialise(*into);
  initialise(*from);
  into->record_values_kept = from->record_values_kept = true;  // as for an export
  into->days_in_month = 30;
  add(*into, 3, 10000, 51);
  add(*into, 3, 30000, 53);
  add(*from, 3, 20000, 52);
  add(*from, 3, 30000, 54);  // the same time: after the station's own
  add(*from, 7, 120000, 70);
  from->lost_count[7] = 2;
  from->past_last_day_count = 1;
  from->unusable_stamp_count = 4;
  join_soundings(*into, *from);
  ASSERT_EQ(into->sounding_count[3], 4);
  const std::vector<std::int16_t> day3{into->values[1][3][1], into->values[1][3][2],
                                       into->values[1][3][3], into->values[1][3][4]};
  EXPECT_EQ(day3, (std::vector<std::int16_t>{51, 52, 53, 54}));
  // The values as measured travel with their soundings.
  EXPECT_EQ(into->record_values[3][2][1], 5.2F + 0.025F);
  EXPECT_EQ(into->record_values[3][4][1], 5.4F + 0.025F);
  EXPECT_EQ(into->sounding_time[3][2], 20000);
  // The joined times are the days' filed times: a repeat of any of them is found.
  EXPECT_TRUE(time_filed(*into, 3, 20000));
  EXPECT_TRUE(time_filed(*into, 7, 120000));
  EXPECT_FALSE(time_filed(*into, 7, 120001));
  EXPECT_EQ(into->sounding_count[7], 1);
  EXPECT_EQ(into->values[1][7][1], 70);
  EXPECT_EQ(into->lost_count[7], 2);
  EXPECT_EQ(into->past_last_day_count, 1);
  EXPECT_EQ(into->unusable_stamp_count, 4);
  EXPECT_EQ(into->days_in_month, 30);
}

TEST(MonthJoining, AFullDayCountsTheRestAsLost) {
  auto into = std::make_unique<MonthStore>();
  auto from = std::make_unique<MonthStore>();
  initialise(*into);
  initialise(*from);
  for (int n = 0; n < kSoundingsPerDay - 1; ++n) add(*into, 1, n, 1);
  add(*from, 1, 5000, 2);
  add(*from, 1, 5001, 3);
  join_soundings(*into, *from);
  EXPECT_EQ(into->sounding_count[1], kSoundingsPerDay);
  EXPECT_EQ(into->lost_count[1], 1);
}

}  // namespace
}  // namespace saotables
