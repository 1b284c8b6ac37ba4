// The sounding that stands for each day and hour: the nearest to the full hour within five
// whole minutes.
#pragma once

#include "core/month_store.hpp"

namespace saotables {

// Fills store.hour_pick for days 1..days_in_month.
void select_hourly_soundings(MonthStore& store);

}  // namespace saotables
