/*
 * Merges two month stores day by day, relying on each day's soundings being in time order in both.
 * join_soundings lends one scratch vector to join_day for the days that need it, so its memory is
 * reused, then adds up the month's counts.
 */
#include "month/month_joining.hpp"

#include <algorithm>
#include <vector>

namespace saotables {

namespace {

struct Sounding {
  std::int32_t time = 0;
  std::array<std::int16_t, kCharacteristics + 1> values{};
  std::array<char, kCharacteristics + 1> letters{};
  std::array<float, kCharacteristics + 1> record_values{};
};

Sounding sounding_at(const MonthStore& store, int day, int n) {
  Sounding sounding;
  sounding.time = store.sounding_time[day][n];
  for (int k = 1; k <= kCharacteristics; ++k) {
    sounding.values[k] = store.values[k][day][n];
    sounding.letters[k] = store.letters[k][day][n];
    // Without kept record values these stay zero, and place writes the zeros into a store that
    // does keep them.
    if (store.record_values_kept) sounding.record_values[k] = store.record_values[day][n][k];
  }
  return sounding;
}

void place(MonthStore& store, int day, int n, const Sounding& sounding) {
  store.sounding_time[day][n] = sounding.time;
  for (int k = 1; k <= kCharacteristics; ++k) {
    store.values[k][day][n] = sounding.values[k];
    store.letters[k][day][n] = sounding.letters[k];
    if (store.record_values_kept) store.record_values[day][n][k] = sounding.record_values[k];
  }
}

// The merge goes through `joined` because writing straight into `into` would overwrite soundings
// not yet read.
void join_day(MonthStore& into, const MonthStore& from, int day, std::vector<Sounding>& joined) {
  joined.clear();
  int a = 1;
  int b = 1;
  const int a_end = into.sounding_count[day];
  const int b_end = from.sounding_count[day];
  while (a <= a_end || b <= b_end) {
    // Ends are tested before times, so no slot past a day's count is compared. Times 10, 30 in
    // `into` and 10, 20 in `from` give 10 (into), 10 (from), 20, 30.
    const bool take_into = b > b_end || (a <= a_end && into.sounding_time[day][a] <=
                                                           from.sounding_time[day][b]);
    joined.push_back(take_into ? sounding_at(into, day, a++) : sounding_at(from, day, b++));
  }
  const std::size_t room = std::min<std::size_t>(joined.size(), kSoundingsPerDay);
  for (std::size_t n = 0; n < room; ++n) place(into, day, static_cast<int>(n + 1), joined[n]);
  into.sounding_count[day] = static_cast<std::int16_t>(room);
  // The latest soundings are dropped, whichever store they came from: 3 beyond the room add 3.
  into.lost_count[day] += from.lost_count[day] + static_cast<std::int32_t>(joined.size() - room);
}

}  // namespace

void join_soundings(MonthStore& into, const MonthStore& from) {
  std::vector<Sounding> joined;
  for (int day = 1; day <= kDays; ++day) {
    // A day with losses but no soundings still goes through, to carry its lost_count over.
    if (from.sounding_count[day] > 0 || from.lost_count[day] > 0) join_day(into, from, day, joined);
  }
  if (into.days_in_month == 0) into.days_in_month = from.days_in_month;
  into.mixed_month_count += from.mixed_month_count;
  into.unusable_stamp_count += from.unusable_stamp_count;
  into.past_last_day_count += from.past_last_day_count;
  into.filed_times_made = false;  // made where a sounding is filed into it
}

}  // namespace saotables
