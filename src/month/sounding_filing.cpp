#include "month/sounding_filing.hpp"

#include <optional>

#include "core/calendar.hpp"
#include "month/sounding_stamp.hpp"
#include "month/sounding_values.hpp"

namespace saotables {

namespace {

// Stores the sounding under the day as its next sounding: time, values and letters together.
// A day that is full keeps its soundings and counts the one lost.
SoundingFiling store_sounding(MonthStore& store, int day, const SaoRecord& record,
                              const SoundingStamp& stamp) {
  if (store.sounding_count[day] >= kSoundingsPerDay) {
    ++store.lost_count[day];
    return {FilingOutcome::crowded_day, day};
  }
  const int n = ++store.sounding_count[day];
  store.sounding_time[day][n] = stamp.hour * 10000 + stamp.minute * 100 + stamp.second;
  for (int k = 1; k <= kCharacteristics; ++k) {
    store.values[k][day][n] = sounding_value(record, k);
    store.letters[k][day][n] = sounding_letter(record, k);
  }
  return {FilingOutcome::filed, day};
}

}  // namespace

SoundingFiling file_sounding(const SaoRecord& record, MonthStore& store) {
  const std::optional<SoundingStamp> stamp = sounding_stamp(record);
  if (!stamp) {
    ++store.unusable_stamp_count;
    return {FilingOutcome::unusable_stamp};
  }
  const CalendarDate date = day_of_year_to_date(stamp->year, stamp->day_of_year);
  if (store.run_month == 0) {
    store.run_month = date.month;
    store.run_year = stamp->year;
  }
  if (date.month != store.run_month || stamp->year != store.run_year) {
    ++store.mixed_month_count;
    return {FilingOutcome::another_month};
  }
  store.days_in_month = date.month_length;
  int day = date.day;
  // The last five minutes of a day count for 00 UT of the next day.
  if (stamp->hour == 23 && stamp->minute > 54) {
    ++day;
    if (day > date.month_length) {
      ++store.past_last_day_count;
      return {FilingOutcome::past_last_day};
    }
  }
  return store_sounding(store, day, record, *stamp);
}

}  // namespace saotables
