// Months written beside the reading: each written once, in the order handed over, from a store
// of its own; a failed month's error comes back to the reading, and no month is written after
// it.
#include "writing/month_writer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace saotables {
namespace {

MonthInHand month_to_write(std::int16_t month, std::int16_t soundings) {
  MonthInHand to_write = empty_month_in_hand();
  to_write.month = {2020, month};
  to_write.position = {1.0F, 2.0F};
  to_write.store->sounding_count[1] = soundings;
  return to_write;
}

TEST(MonthWriter, WritesEveryMonthInTurnFromItsOwnStore) {
  std::vector<std::string> written;  // only the writer touches it until finish()
  {
    MonthWriter writer([&written](const MonthInHand& month) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      written.push_back(year_month_text(month.month) + " " +
                        std::to_string(month.store->sounding_count[1]));
    });
    for (std::int16_t m = 1; m <= 4; ++m) writer.hand_over(month_to_write(m, m * 10));
    writer.finish();
    EXPECT_EQ(written, (std::vector<std::string>{"2020-01 10", "2020-02 20", "2020-03 30",
                                                 "2020-04 40"}));
    writer.hand_over(month_to_write(5, 50));
  }  // the month being written is finished before the writer goes
  EXPECT_EQ(written.size(), 5U);
}

TEST(MonthWriter, AFailureComesBackToTheReading) {
  int writes = 0;
  MonthWriter writer([&writes](const MonthInHand& month) {
    ++writes;
    if (month.month.month == 2) throw std::runtime_error("disk full");
  });
  writer.hand_over(month_to_write(1, 1));
  writer.hand_over(month_to_write(2, 1));
  EXPECT_THROW(
      {
        writer.hand_over(month_to_write(3, 1));
        writer.finish();
      },
      std::runtime_error);
  writer.finish();  // thrown once
  EXPECT_EQ(writes, 2);
}

}  // namespace
}  // namespace saotables
