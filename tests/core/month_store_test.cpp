// The month store at the start of a run.
#include "core/month_store.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace saotables {
namespace {

// Every table in its initial state: no soundings, every value 9999, every time 0.
void expect_initial(const MonthStore& store) {
  EXPECT_EQ(store.days_in_month, 0);
  EXPECT_EQ(store.run_month, 0);
  EXPECT_EQ(store.run_year, 0);
  int odd_entries = 0;
  for (int day = 1; day <= kDays; ++day) {
    odd_entries += store.sounding_count[day] != 0;
    odd_entries += store.lost_count[day] != 0;
    for (int n = 1; n <= kSoundingsPerDay; ++n) {
      odd_entries += store.sounding_time[day][n] != 0;
      for (int k = 1; k <= kCharacteristics; ++k) odd_entries += store.values[k][day][n] != 9999;
    }
  }
  EXPECT_EQ(odd_entries, 0);
}

TEST(MonthStore, InitialiseClearsEveryTable) {
  auto store = std::make_unique<MonthStore>();
  // Whatever the memory held before.
  store->sounding_count.fill(3);
  store->lost_count.fill(2);
  for (auto& day : store->sounding_time) day.fill(120000);
  for (auto& table : store->values) {
    for (auto& day : table) day.fill(55);
  }
  store->days_in_month = 31;
  store->run_month = 3;
  store->run_year = 1996;

  initialise(*store);
  expect_initial(*store);
}

// The filed times answer as a look among the day's times would, at the edges of a day's bits
// too: the first and last second, the leap second beside the next minute's first, and times no
// usable time stamp gives (looked for among the day's times all the same).
TEST(MonthStore, FiledTimesAnswerAsTheDaysTimes) {
  const std::vector<std::int32_t> filed{0, 235960, 120060, -5, 246000, 99};
  const std::vector<std::int32_t> not_filed{1, 235959, 120100, 120059, -4, 250000, 100, 160};
  auto store = std::make_unique<MonthStore>();
  initialise(*store);
  // Whatever the bits held before the day's first sounding.
  for (auto& day : store->filed_times) day.fill(~std::uint64_t{0});
  for (const std::int32_t time : not_filed) EXPECT_FALSE(time_filed(*store, 4, time)) << time;
  for (const std::int32_t time : filed) {
    note_time_filed(*store, 4, time);
    const int n = ++store->sounding_count[4];
    store->sounding_time[4][n] = time;
  }
  const auto expect_answers = [&](const MonthStore& held) {
    for (const std::int32_t time : filed) EXPECT_TRUE(time_filed(held, 4, time)) << time;
    for (const std::int32_t time : not_filed) EXPECT_FALSE(time_filed(held, 4, time)) << time;
    EXPECT_FALSE(time_filed(held, 5, 0));
  };
  expect_answers(*store);
  // Made again from the day's times alone, as where soundings come back from elsewhere.
  for (auto& day : store->filed_times) day.fill(~std::uint64_t{0});
  index_filed_times(*store);
  expect_answers(*store);
  expect_answers(*copy_of_store(*store));
}

// A copy holds everything but the values as the records give them, which it holds where the
// store keeps them.
TEST(MonthStore, ACopyHoldsTheRecordValuesWhereTheyAreKept) {
  auto store = std::make_unique<MonthStore>();
  initialise(*store);
  store->run_month = 7;
  store->sounding_count[31] = 2;
  store->sounding_time[31][2] = 235500;
  store->values[14][31][2] = 321;
  store->letters[14][31][2] = 'A';
  store->repeated_count = 9;
  store->record_values[31][2][14] = 3.25F;
  for (const bool kept : {false, true}) {
    store->record_values_kept = kept;
    const std::unique_ptr<MonthStore> copy = copy_of_store(*store);
    EXPECT_EQ(copy->record_values_kept, kept);
    EXPECT_EQ(copy->run_month, 7);
    EXPECT_EQ(copy->sounding_count[31], 2);
    EXPECT_EQ(copy->sounding_time[31][2], 235500);
    EXPECT_EQ(copy->values[14][31][2], 321);
    EXPECT_EQ(copy->letters[14][31][2], 'A');
    EXPECT_EQ(copy->repeated_count, 9);
    if (kept) {
      EXPECT_EQ(copy->record_values[31][2][14], 3.25F);
    }
  }
}

}  // namespace
}  // namespace saotables
