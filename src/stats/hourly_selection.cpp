#include "stats/hourly_selection.hpp"

#include <algorithm>

namespace saotables {

namespace {

// Farther than any distance a sounding can be taken at.
constexpr std::int16_t kNoDistance = 10;
constexpr int kWindow = 5;  // whole minutes on either side of the full hour

}  // namespace

HourPickTable select_hourly_soundings(const MonthStore& store) {
  HourPickTable picks{};
  // The distance of the sounding chosen so far, per day and column; this pass alone needs it.
  HourPickTable pick_distance;
  for (auto& day : pick_distance) day.fill(kNoDistance);

  const int last_day = std::min<int>(store.days_in_month, kDays);
  for (int day = 1; day <= last_day; ++day) {
    const int count = std::min<int>(store.sounding_count[day], kSoundingsPerDay);
    for (int j = 1; j <= count; ++j) {
      const std::int32_t time = store.sounding_time[day][j];
      const std::int32_t hour = time / 10000;
      const std::int32_t minute = (time - hour * 10000) / 100;  // seconds play no part
      std::int32_t column = 0;
      std::int32_t distance = 0;
      if (minute >= 60 - kWindow) {
        // Before the next full hour; a damaged minute above 59 lands here too.
        column = hour + 1;
        distance = 60 - minute;
      } else if (minute <= kWindow) {
        column = hour == 0 ? kHourColumns : hour;
        distance = minute;
      } else {
        continue;
      }
      if (column < 1 || column > kHourColumns) continue;
      std::int16_t& pick = picks[day][column];
      std::int16_t& nearest = pick_distance[day][column];
      // On equal distance the sounding stored later wins.
      if (pick == 0 || nearest >= distance) {
        pick = static_cast<std::int16_t>(j);
        nearest = static_cast<std::int16_t>(distance);
      }
    }
  }
  return picks;
}

}  // namespace saotables
