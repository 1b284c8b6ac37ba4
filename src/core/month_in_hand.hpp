// A month in hand: its soundings in a store of its own, the station's position and the names
// its pages and exports take. What the reading hands to the writing, one month at a time.
#pragma once

#include <memory>

#include "core/left_out_spool.hpp"
#include "core/month_store.hpp"
#include "core/run_options.hpp"
#include "core/station_code.hpp"
#include "core/station_position.hpp"
#include "core/year_month.hpp"

namespace saotables {

struct MonthInHand {
  YearMonth month;
  std::unique_ptr<MonthStore> store;
  StationPosition position;  // as the month's last record gave it
  RunOptions options;  // the names on its pages, the scaling and the editing
  StationCode station;  // the station it is of (an empty code: none)
  LeftOutRows left_out{};  // the inputs left out that its export lists
};

// A month in hand with a store of its own, initialised (no sounding yet), that keeps the values
// as the records give them or not.
inline MonthInHand empty_month_in_hand(bool record_values_kept = false) {
  MonthInHand month;
  month.store = std::make_unique_for_overwrite<MonthStore>();
  initialise(*month.store);
  month.store->record_values_kept = record_values_kept;
  return month;
}

}  // namespace saotables
