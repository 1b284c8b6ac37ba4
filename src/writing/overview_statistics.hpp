// The whole statistics of an archive's months while the run goes on, kept on disk: a file of
// no name in the temporary folder, a month's 6 KB under its slot, read back a month at a time
// as months.csv is written. The overview itself keeps only each month's medians and counts.
#pragma once

#include <cstdint>

#include "export/archive_overview.hpp"

namespace saotables {

class StatisticsOnDisk : public MonthStatisticsKeeper {
 public:
  StatisticsOnDisk() = default;
  StatisticsOnDisk(const StatisticsOnDisk&) = delete;
  StatisticsOnDisk& operator=(const StatisticsOnDisk&) = delete;
  ~StatisticsOnDisk() override;

  // Makes the file now, so that a missing, read-only or wrong temporary folder is reported
  // before a month is written.
  void open();
  std::uint32_t keep(const MonthStatistics& statistics, std::uint32_t slot) override;
  void read(std::uint32_t slot, MonthStatistics& statistics) const override;

 private:
  int fd_ = -1;
  std::uint32_t slots_ = 0;
};

}  // namespace saotables
