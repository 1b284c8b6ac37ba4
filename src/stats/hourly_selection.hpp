// The sounding that stands for each day and hour: the nearest to the full hour within five
// whole minutes.
#pragma once

#include <array>
#include <cstdint>

#include "core/month_store.hpp"

namespace saotables {

// [day][column]: the number n of the day's sounding that stands for the hour column, 0 for none.
using HourPickTable = std::array<std::array<std::int16_t, kHourColumns + 1>, kDays + 1>;

// The picks of days 1..days_in_month; every other entry is 0.
HourPickTable select_hourly_soundings(const MonthStore& store);

}  // namespace saotables
