// The month store at the start of a run.
#include "core/month_store.hpp"

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
}  // namespace saotables
