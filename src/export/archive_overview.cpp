/*
 * Boils a month's tables down to the small MonthOverview the plots and page read, and passes the
 * whole statistics to a keeper. month_overview stores the keeper's address and the slot it
 * returned, and overview_statistics later reads back through them, so the keeper must outlive the
 * overviews made with it.
 */
#include "export/archive_overview.hpp"

#include <algorithm>

namespace saotables {

std::uint32_t StatisticsInMemory::keep(const MonthStatistics& statistics, std::uint32_t slot) {
  if (slot == kNewSlot) {
    kept_.push_back(statistics);
    return static_cast<std::uint32_t>(kept_.size() - 1);
  }
  // at() throws for a slot this keeper has not handed out, where plain indexing would write past
  // the end.
  kept_.at(slot) = statistics;
  return slot;
}

void StatisticsInMemory::read(std::uint32_t slot, MonthStatistics& statistics) const {
  statistics = kept_.at(slot);
}

void take_medians(MonthOverview& overview, int k, const HourStatistics& statistics) {
  for (int h = 0; h < kHours; ++h) {
    // A missing median is stored as 0, which a reader cannot tell from a real 0. overview_median
    // therefore asks the stored count first.
    overview.medians[k][h] = statistic_at(statistics, kMedian, h).value_or(0);
    // The clamp comes before the narrowing: a count of 300 is kept as 255, where a bare cast would
    // wrap it to 44.
    overview.counts[k][h] =
        static_cast<std::uint8_t>(std::clamp<int>(statistic_at(statistics, kCount, h).value_or(0), 0, 255));
  }
}

MonthOverview month_overview(const MonthDescription& description, const MonthTables& tables,
                             MonthStatisticsKeeper& keeper, std::uint32_t slot) {
  MonthOverview overview;
  overview.month = {static_cast<std::int16_t>(description.year),
                    static_cast<std::int16_t>(description.month)};
  overview.days = description.days;
  overview.repeated_time_stamps = description.repeated_time_stamps;
  for (int day = 1; day <= description.days; ++day) {
    overview.soundings += description.soundings_filed[day];
    overview.days_with_soundings += description.soundings_filed[day] > 0 ? 1 : 0;
  }
  MonthStatistics statistics{};
  for (int k = 1; k <= kCharacteristics; ++k) {
    statistics[k] = tables.characteristics[k].statistics;
    take_medians(overview, k, statistics[k]);
  }
  overview.slot = keeper.keep(statistics, slot);
  overview.kept_by = &keeper;
  return overview;
}

std::optional<std::int16_t> overview_median(const MonthOverview& overview, int k, int h) {
  if (!statistic_defined(kMedian, overview.counts[k][h])) return std::nullopt;
  return overview.medians[k][h];
}

int overview_count(const MonthOverview& overview, int k, int h) { return overview.counts[k][h]; }

MonthStatistics overview_statistics(const MonthOverview& overview) {
  MonthStatistics statistics{};
  if (overview.kept_by != nullptr) overview.kept_by->read(overview.slot, statistics);
  return statistics;
}

}  // namespace saotables
