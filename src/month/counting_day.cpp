#include "month/counting_day.hpp"

#include "core/calendar.hpp"

namespace saotables {

namespace {

constexpr int kLastHour = 23;
constexpr int kLastMinutesFrom = 55;  // from 23:55 on, a sounding counts for the next day

}  // namespace

CountingDay counting_day(const SoundingStamp& stamp) {
  const CalendarDate date = day_of_year_to_date(stamp.year, stamp.day_of_year);
  CountingDay counting{{stamp.year, date.month}, date.day, date.month_length, false};
  if (stamp.hour != kLastHour || stamp.minute < kLastMinutesFrom) return counting;
  if (date.day < date.month_length) {
    ++counting.day;
    return counting;
  }
  counting.month = next_month(counting.month);
  counting.day = 1;
  // The next month's first day: day 1 of the next year, or the day after in this one.
  const CalendarDate first = counting.month.month == 1
                                 ? day_of_year_to_date(counting.month.year, 1)
                                 : day_of_year_to_date(stamp.year, static_cast<std::int16_t>(
                                                                   stamp.day_of_year + 1));
  counting.month_length = first.month_length;
  counting.from_month_before = true;
  return counting;
}

}  // namespace saotables
