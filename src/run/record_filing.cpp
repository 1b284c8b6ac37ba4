#include "run/record_filing.hpp"

#include <array>
#include <optional>

#include "core/calendar.hpp"
#include "month/sounding_stamp.hpp"
#include "month/sounding_values.hpp"
#include "report/formatted_write.hpp"
#include "report/month_names.hpp"

namespace saotables {

namespace {

void show_mixed_months(Console& console, const MonthStore& store) {
  const std::array items{text_item("   Data for mixed months, continuing for the Month of "),
                         text_item(kMonthNames[store.run_month])};
  write_free_form(console, items);
}

void show_crowded_day(Console& console, int day, int count) {
  const std::array items{text_item("   Warning md("), integer_item(day), text_item(")=)"),
                         integer_item(count)};
  write_free_form(console, items);
}

// Files the sounding under the day as its next sounding: time, values and letters together.
// A day that is full keeps its soundings; the lost one is shown on the console.
void file_sounding(MonthStore& store, int day, const SaoRecord& record,
                   const SoundingStamp& stamp, Console& console) {
  if (store.sounding_count[day] >= kSoundingsPerDay) {
    ++store.lost_count[day];
    show_crowded_day(console, day, kSoundingsPerDay + store.lost_count[day]);
    return;
  }
  const int n = ++store.sounding_count[day];
  store.sounding_time[day][n] = stamp.hour * 10000 + stamp.minute * 100 + stamp.second;
  for (int k = 1; k <= kCharacteristics; ++k) {
    store.values[k][day][n] = sounding_value(record, k);
    store.letters[k][day][n] = sounding_letter(record, k);
  }
}

}  // namespace

void file_record(const SaoRecord& record, MonthStore& store, Console& console) {
  const std::optional<SoundingStamp> stamp = sounding_stamp(record);
  if (!stamp) {
    ++store.unusable_stamp_count;
    return;
  }
  const CalendarDate date = day_of_year_to_date(stamp->year, stamp->day_of_year);
  if (store.run_month == 0) {
    store.run_month = date.month;
    store.run_year = stamp->year;
  }
  if (date.month != store.run_month || stamp->year != store.run_year) {
    ++store.mixed_month_count;
    show_mixed_months(console, store);
    return;
  }
  store.days_in_month = date.month_length;
  int day = date.day;
  // The last five minutes of a day count for 00 UT of the next day.
  if (stamp->hour == 23 && stamp->minute > 54) {
    ++day;
    if (day > date.month_length) {
      ++store.past_last_day_count;
      return;
    }
  }
  file_sounding(store, day, record, *stamp, console);
}

}  // namespace saotables
