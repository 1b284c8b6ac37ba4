#include "core/month_store.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace saotables {

namespace {

// The bit of an HHMMSS time among a day's filed times; -1 for a time no usable time stamp gives.
int time_bit(std::int32_t time) {
  if (time < 0) return -1;
  const int hours = time / 10000;
  const int minutes = time / 100 % 100;
  const int seconds = time % 100;
  if (hours > 23 || minutes > 59 || seconds > 60) return -1;
  return (hours * 60 + minutes) * 61 + seconds;
}

void set_bit(FiledTimes& times, std::int32_t time) {
  const int bit = time_bit(time);
  if (bit >= 0) times[static_cast<std::size_t>(bit / 64)] |= std::uint64_t{1} << (bit % 64);
}

}  // namespace

std::uint64_t soundings_of(const MonthStore& store) {
  std::uint64_t count = 0;
  for (int day = 1; day <= kDays; ++day) {
    count += static_cast<std::uint64_t>(store.sounding_count[day]) +
             static_cast<std::uint64_t>(store.lost_count[day]);
  }
  return count;
}

void initialise(MonthStore& store) {
  store.sounding_count.fill(0);
  store.lost_count.fill(0);
  store.mixed_month_count = 0;
  store.unusable_stamp_count = 0;
  store.past_last_day_count = 0;
  store.repeated_count = 0;
  for (auto& day : store.sounding_time) day.fill(0);
  for (auto& table : store.values) {
    for (auto& day : table) day.fill(kNoValue);
  }
  // The values as the records give them are read only for stored soundings, each of which
  // sets them: left as they are, their 2.8 MB are never touched before a month needs them.
  // The filed times of a day mean something once the day holds a sounding, whose filing
  // clears them. Letters are read only for stored soundings; blanks keep the table defined
  // all the same.
  for (auto& table : store.letters) {
    for (auto& day : table) day.fill(' ');
  }
  store.days_in_month = 0;
  store.run_month = 0;
  store.run_year = 0;
  store.record_values_kept = false;
  store.filed_times_made = true;
}

bool time_filed(const MonthStore& store, int day, std::int32_t time) {
  const int count = store.sounding_count[day];
  if (count == 0) return false;
  const int bit = time_bit(time);
  if (bit < 0 || !store.filed_times_made) {  // looked for among the day's times
    const auto filed = store.sounding_time[day].begin() + 1;
    return std::find(filed, filed + count, time) != filed + count;
  }
  return (store.filed_times[day][static_cast<std::size_t>(bit / 64)] >> (bit % 64) & 1U) != 0;
}

void note_time_filed(MonthStore& store, int day, std::int32_t time) {
  FiledTimes& times = store.filed_times[day];
  if (store.sounding_count[day] == 0) times.fill(0);
  set_bit(times, time);
}

void index_filed_times(MonthStore& store) {
  for (int day = 1; day <= kDays; ++day) {
    if (store.sounding_count[day] == 0) continue;
    FiledTimes& times = store.filed_times[day];
    times.fill(0);
    for (int n = 1; n <= store.sounding_count[day]; ++n) set_bit(times, store.sounding_time[day][n]);
  }
  store.filed_times_made = true;
}

std::unique_ptr<MonthStore> copy_of_store(const MonthStore& store) {
  static_assert(std::is_standard_layout_v<MonthStore> && std::is_trivially_copyable_v<MonthStore>);
  auto copy = std::make_unique_for_overwrite<MonthStore>();
  std::memcpy(static_cast<void*>(copy.get()), &store, offsetof(MonthStore, record_values));
  if (store.record_values_kept) {
    // Those of the soundings filed alone: a month of few soundings a day touches few pages
    // of the copy's 2.8 MB.
    for (int day = 1; day <= kDays; ++day) {
      const int filed = std::clamp<int>(store.sounding_count[day], 0, kSoundingsPerDay);
      std::copy_n(store.record_values[day].begin() + 1, filed, copy->record_values[day].begin() + 1);
    }
  }
  copy->filed_times_made = false;
  return copy;
}

}  // namespace saotables
