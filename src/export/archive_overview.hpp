// What the overview of an archive keeps of each month once the month is written: its
// soundings, and each characteristic's medians and counts by hour as the plots show them,
// some 1.1 KB a month. The month's whole statistics, which months.csv gives, are kept apart
// by a keeper (on disk for a run over many months), each under a slot of its own.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/month_store.hpp"
#include "core/year_month.hpp"
#include "export/month_description.hpp"
#include "stats/month_tables.hpp"
#include "stats/monthly_statistics.hpp"

namespace saotables {

// Every characteristic's statistics of a month, [1..14], as on the pages.
using MonthStatistics = std::array<HourStatistics, kCharacteristics + 1>;

// Where months' whole statistics are kept while their overview is: each under a slot.
class MonthStatisticsKeeper {
 public:
  static constexpr std::uint32_t kNewSlot = 0xffffffffU;
  virtual ~MonthStatisticsKeeper() = default;
  // Keeps the statistics under `slot`, or under a new one (kNewSlot); returns the slot.
  virtual std::uint32_t keep(const MonthStatistics& statistics, std::uint32_t slot) = 0;
  virtual void read(std::uint32_t slot, MonthStatistics& statistics) const = 0;
};

// A keeper in memory: for a few months (the tests, the bench).
class StatisticsInMemory : public MonthStatisticsKeeper {
 public:
  std::uint32_t keep(const MonthStatistics& statistics, std::uint32_t slot) override;
  void read(std::uint32_t slot, MonthStatistics& statistics) const override;

 private:
  std::vector<MonthStatistics> kept_;
};

struct MonthOverview {
  YearMonth month;
  std::int32_t soundings = 0;  // filed
  int days = 0;                // of the month
  int days_with_soundings = 0;
  std::int64_t repeated_time_stamps = 0;  // soundings that repeat a time stamp of their day
  // [1..14][hour 0..23]: the median (where the count gives one) and the count of values.
  std::array<std::array<std::int16_t, kHours>, kCharacteristics + 1> medians{};
  std::array<std::array<std::uint8_t, kHours>, kCharacteristics + 1> counts{};
  // Where the whole statistics are; none kept: no statistic at any hour.
  const MonthStatisticsKeeper* kept_by = nullptr;
  std::uint32_t slot = 0;
};

// The month's overview, its statistics kept by `keeper` under `slot` (kNewSlot: a new one).
MonthOverview month_overview(const MonthDescription& description, const MonthTables& tables,
                             MonthStatisticsKeeper& keeper,
                             std::uint32_t slot = MonthStatisticsKeeper::kNewSlot);

// Takes the medians and counts of characteristic k from its statistics.
void take_medians(MonthOverview& overview, int k, const HourStatistics& statistics);

// The median of characteristic k at hour h (0..23), where the hour's count gives one.
std::optional<std::int16_t> overview_median(const MonthOverview& overview, int k, int h);
int overview_count(const MonthOverview& overview, int k, int h);

// The month's whole statistics, as its keeper keeps them (all empty where none keeps them).
MonthStatistics overview_statistics(const MonthOverview& overview);

}  // namespace saotables
