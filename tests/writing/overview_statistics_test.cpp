// The archive's overview keeps a month in some kilobytes: its medians and counts, while the
// month's whole statistics wait on disk for months.csv. Found as 6 KB a month kept in memory
// (118 MB for 10,000 months of one sounding with --export).
#include "writing/overview_statistics.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/run_error.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

MonthStatistics statistics_with(std::int16_t base) {
  MonthStatistics statistics{};
  for (int k = 1; k <= kCharacteristics; ++k) {
    for (int row = 1; row <= 7; ++row) {
      for (int column = 1; column <= kHourColumns; ++column) {
        statistics[k][row][column] = static_cast<std::int16_t>(base + k * 100 + row * 30 + column);
      }
    }
  }
  return statistics;
}

TEST(OverviewStatistics, AMonthOfTheOverviewTakesUnderTwoKilobytes) {
  EXPECT_LE(sizeof(MonthOverview), 2048U);
}

TEST(OverviewStatistics, EachMonthsStatisticsComeBackFromDiskAsKept) {
  StatisticsOnDisk kept;
  kept.open();
  const std::uint32_t first = kept.keep(statistics_with(0), MonthStatisticsKeeper::kNewSlot);
  const std::uint32_t second = kept.keep(statistics_with(5), MonthStatisticsKeeper::kNewSlot);
  EXPECT_NE(first, second);
  // Written again: its statistics take the place of the first ones, under its slot.
  EXPECT_EQ(kept.keep(statistics_with(9), first), first);
  MonthStatistics read{};
  kept.read(first, read);
  EXPECT_TRUE(read == statistics_with(9));
  kept.read(second, read);
  EXPECT_TRUE(read == statistics_with(5));
  // Through an overview, as months.csv reads them; none kept: every statistic empty.
  MonthOverview overview;
  overview.kept_by = &kept;
  overview.slot = second;
  EXPECT_TRUE(overview_statistics(overview) == statistics_with(5));
  EXPECT_TRUE(overview_statistics(MonthOverview{}) == MonthStatistics{});
}

TEST(OverviewStatistics, AWrongTemporaryFolderIsReportedWhenTheRunStarts) {
  const testing::WorkDir dir;
  dir.write("a-file", "");
  const char* saved = std::getenv("TMPDIR");
  const std::string before = saved == nullptr ? "" : saved;
  for (const std::string& folder :
       {(dir.path / "missing").string(), (dir.path / "a-file").string()}) {
    ::setenv("TMPDIR", folder.c_str(), 1);
    StatisticsOnDisk kept;
    try {
      kept.open();
      ADD_FAILURE() << folder << " taken";
    } catch (const RunError& error) {
      EXPECT_EQ(error.file, "the archive's statistics kept in " + folder);
      EXPECT_EQ(error.number, kErrorFileNotFound);
    }
  }
  if (saved == nullptr) {
    ::unsetenv("TMPDIR");
  } else {
    ::setenv("TMPDIR", before.c_str(), 1);
  }
}

}  // namespace
}  // namespace saotables
