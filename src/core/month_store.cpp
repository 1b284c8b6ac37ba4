#include "core/month_store.hpp"

namespace saotables {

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
  // Letters are read only for stored soundings; blanks keep the table defined all the same.
  for (auto& table : store.letters) {
    for (auto& day : table) day.fill(' ');
  }
  store.days_in_month = 0;
  store.run_month = 0;
  store.run_year = 0;
}

}  // namespace saotables
