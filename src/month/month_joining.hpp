// The soundings of one month store joined into another's: those without a station code that
// turn out to be the month's one station's.
#pragma once

#include "core/month_store.hpp"

namespace saotables {

// Joins the soundings of `from` into `into`, day by day in time order (on equal times those of
// `into` first), as a reading of both in time order would have filed them; beyond a day's room
// they are counted as lost. The counts of soundings not filed are added. The values as the
// records give them go with their soundings where `into` keeps them; `into`'s filed times are
// made again before a sounding is filed into it, so that a repeat of any joined one is found.
void join_soundings(MonthStore& into, const MonthStore& from);

}  // namespace saotables
