#include "month/sounding_filing.hpp"

#include <optional>

#include "month/sounding_stamp.hpp"
#include "month/sounding_values.hpp"

namespace saotables {

namespace {

// Stores the sounding under the day as its next sounding: time, values and letters together.
// A day that is full keeps its soundings and counts the one lost.
SoundingFiling store_sounding(MonthStore& store, int day, const SaoRecord& record,
                              const SoundingStamp& stamp, RepeatedStamps repeats) {
  const std::int32_t time = stamp.hour * 10000 + stamp.minute * 100 + stamp.second;
  if (!store.filed_times_made) index_filed_times(store);
  if (time_filed(store, day, time)) {
    ++store.repeated_count;
    if (repeats == RepeatedStamps::dropped) return {FilingOutcome::repeated, day};
  }
  if (store.sounding_count[day] >= kSoundingsPerDay) {
    ++store.lost_count[day];
    return {FilingOutcome::crowded_day, day};
  }
  note_time_filed(store, day, time);
  const int n = ++store.sounding_count[day];
  store.sounding_time[day][n] = time;
  const SoundingRow row = sounding_row(record);
  for (int k = 1; k <= kCharacteristics; ++k) {
    store.values[k][day][n] = row.values[k];
    store.letters[k][day][n] = row.letters[k];
  }
  if (store.record_values_kept) {
    for (int k = 1; k <= kCharacteristics; ++k) {
      store.record_values[day][n][k] = sounding_record_value(record, k);
    }
  }
  return {FilingOutcome::filed, day};
}

}  // namespace

SoundingFiling file_sounding_of_month(const SaoRecord& record, const SoundingStamp& stamp,
                                      const CountingDay& counting, MonthStore& store,
                                      RepeatedStamps repeats) {
  store.run_month = counting.month.month;
  store.run_year = counting.month.year;
  store.days_in_month = counting.month_length;
  return store_sounding(store, counting.day, record, stamp, repeats);
}

SoundingFiling file_sounding(const SaoRecord& record, MonthStore& store, RepeatedStamps repeats) {
  const std::optional<SoundingStamp> stamp = sounding_stamp(record);
  if (!stamp) {
    // A run of records announcing no group stands here for them all (none has a time stamp).
    store.unusable_stamp_count += record.run_length;
    return {FilingOutcome::unusable_stamp};
  }
  const CountingDay counting = counting_day(*stamp);
  if (store.run_month == 0) {
    // From 23:55 on the last day of the last year, a sounding opens no year after it: it fixes
    // its own month, and counts as past that month's last day.
    const YearMonth fixed =
        counting.month.year > kLastYear ? previous_month(counting.month) : counting.month;
    store.run_month = fixed.month;
    store.run_year = fixed.year;
  }
  const YearMonth tabulated{store.run_year, store.run_month};
  if (counting.month == tabulated) {
    return file_sounding_of_month(record, *stamp, counting, store, repeats);
  }
  if (counting.from_month_before && previous_month(counting.month) == tabulated) {
    ++store.past_last_day_count;
    return {FilingOutcome::past_last_day};
  }
  ++store.mixed_month_count;
  return {FilingOutcome::another_month};
}

}  // namespace saotables
