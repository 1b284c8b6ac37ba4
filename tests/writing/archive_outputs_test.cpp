// The outputs of a run over every month: a month written again (its soundings came again
// later, from inputs out of time order) is counted once, as the progress line shows the months
// written. Found as "293 months written" for an archive of twelve.
#include "writing/archive_outputs.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/work_dir.hpp"

namespace saotables {
namespace {

MonthInHand month_of(std::int16_t number) {
  MonthInHand month = empty_month_in_hand();
  month.month = {2020, number};
  month.store->run_year = 2020;
  month.store->run_month = number;
  month.store->days_in_month = 28;
  month.store->sounding_count[1] = 1;
  return month;
}

TEST(ArchiveOutputs, AMonthWrittenAgainIsCountedOnce) {
  const testing::WorkDir dir;
  dir.write("input.sao", "");
  MonthInputs inputs = open_month_inputs({(dir.path / "input.sao").string()},
                                         InputDash::standard_input);
  RunPlan plan;
  plan.mode = RunMode::each_month;
  const int discarded = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(discarded, 0);
  Console pages{discarded, "CON"};
  {
    ArchiveOutputs outputs(plan, inputs, discarded, pages, pages);
    for (const std::int16_t number : {1, 2, 1, 3, 2, 1}) outputs.write(month_of(number));
    outputs.finish();
    EXPECT_EQ(outputs.months_written(), 3U);
  }
  ::close(discarded);
}

}  // namespace
}  // namespace saotables
