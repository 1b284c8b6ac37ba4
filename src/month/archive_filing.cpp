#include "month/archive_filing.hpp"

#include <optional>

#include "month/counting_day.hpp"
#include "month/sounding_stamp.hpp"

namespace saotables {

namespace {

bool tabulated(const ArchiveFiling& filing, YearMonth month) {
  return filing.chosen.month == 0 || filing.chosen == month;
}

}  // namespace

ArchiveOutcome file_archive_record(ArchiveFiling& filing, const SaoRecord& record,
                                   const MonthLeaving& leaving) {
  const std::optional<SoundingStamp> stamp = sounding_stamp(record);
  if (!stamp) {
    // A run of records announcing no group stands here for them all (none has a time stamp).
    filing.unusable_stamps += static_cast<std::uint64_t>(record.run_length);
    return {{FilingOutcome::unusable_stamp}};
  }
  const CountingDay counting = counting_day(*stamp);
  if (counting.from_month_before && tabulated(filing, previous_month(counting.month))) {
    ShelfMonth& before = shelf_month(filing.shelf, previous_month(counting.month), leaving);
    ++before.store->past_last_day_count;
    before.changed = true;
  }
  if (counting.month.year > kLastYear) {  // no year after the last is opened
    if (tabulated(filing, previous_month(counting.month))) return {{FilingOutcome::past_last_day}};
    ++filing.other_months;
    return {{FilingOutcome::another_month}};
  }
  if (!tabulated(filing, counting.month)) {
    ++filing.other_months;
    return {{FilingOutcome::another_month}};
  }
  ShelfMonth& month = shelf_month(filing.shelf, counting.month, leaving);
  const SoundingFiling filed = file_sounding_of_month(record, *stamp, counting, *month.store);
  const StationPosition position = record_position(record);
  month.latitude = position.latitude;
  month.longitude = position.longitude;
  month.changed = true;
  return {filed, month.store.get()};
}

}  // namespace saotables
