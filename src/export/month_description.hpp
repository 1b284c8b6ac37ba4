// What the exports tell about the month besides its cells: who measured it, where and when, and
// how many soundings were filed or left out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/month_store.hpp"
#include "core/run_options.hpp"

namespace saotables {

struct LeftOut {
  std::int64_t mixed_months = 0;          // soundings of another month or year
  std::int32_t crowded_days = 0;          // soundings beyond a day's 1440
  std::int64_t unusable_time_stamps = 0;  // records whose time stamp is incomplete or damaged
  std::int64_t past_last_day = 0;         // from 23:55 on the last day, counting for the next
};

struct MonthDescription {
  std::string station;   // as typed, without trailing blanks, clean UTF-8
  std::string system;
  std::string scaling;   // "manual", "automatic", or "" when not given
  std::string editing;   // "edited", "not edited", "mixed", or ""
  int year = 0;
  int month = 0;         // 1..12; 0 when no sounding fixed the month
  std::string month_name;  // "March"; "" for month 0
  int days = 0;
  // The station's position in tenths of a degree, rounded as the page's header rounds it;
  // nothing when the record gave no finite number.
  std::optional<std::int64_t> latitude_tenths;
  std::optional<std::int64_t> longitude_tenths;
  std::array<std::int32_t, kDays + 1> soundings_filed{};  // [day 1..days]
  LeftOut left_out;
  // Soundings whose time stamp repeats one filed for their day (filed, or left out where
  // repeats are dropped).
  std::int64_t repeated_time_stamps = 0;
};

MonthDescription describe_month(const MonthStore& store, const RunOptions& options,
                                float latitude, float longitude);

// "March 2005", or "no soundings" when no sounding fixed the month.
std::string month_title(const MonthDescription& description);

// "2005-03-07".
std::string iso_date(const MonthDescription& description, int day);

}  // namespace saotables
