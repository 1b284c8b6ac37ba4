// What the overview of an archive keeps of each month once the month is written: its
// soundings and the statistics of its pages, a few kilobytes a month.
#pragma once

#include <array>
#include <cstdint>

#include "core/month_store.hpp"
#include "core/year_month.hpp"
#include "export/month_description.hpp"
#include "stats/month_tables.hpp"
#include "stats/monthly_statistics.hpp"

namespace saotables {

struct MonthOverview {
  YearMonth month;
  std::int32_t soundings = 0;  // filed
  int days = 0;                // of the month
  int days_with_soundings = 0;
  std::int64_t repeated_time_stamps = 0;  // soundings that repeat a time stamp of their day
  std::array<HourStatistics, kCharacteristics + 1> statistics{};  // [1..14], as on the pages
};

MonthOverview month_overview(const MonthDescription& description, const MonthTables& tables);

}  // namespace saotables
