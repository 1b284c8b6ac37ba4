// The month of a run without chosen months: the inputs read once as one stream of records,
// every sounding filed into one store (month/sounding_filing.hpp), whose month is the month
// the first sounding with a usable time stamp counts for, and tallied.
#pragma once

#include <cstdint>
#include <functional>

#include "core/month_in_hand.hpp"
#include "input/month_inputs.hpp"
#include "month/sounding_filing.hpp"
#include "month/sounding_station.hpp"
#include "month/sounding_tally.hpp"
#include "reading/month_reading.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// After each record's filing: the filing and the store it was offered to.
using FilingCallback = std::function<void(const SoundingFiling&, const MonthStore&)>;

// The stations of the month, as its soundings are filed.
struct FirstMonthStations {
  FileStation file;
  RunStations run;                   // RunStations::chosen: only those stations' soundings
  std::uint64_t other_stations = 0;  // soundings of stations not chosen, left out
};

// Reads every input into the month's store (which the caller made, empty) and tallies the
// soundings; `filed` (may be empty) follows each record's filing. With `stations`, the
// soundings of stations not chosen are left out and the station of each sounding that counts
// for the month is noted. The month's position becomes the last record's. The inputs are read
// as `handling` says (reading/month_reading.hpp). Errors of the reading and of the callback
// end it where they happen.
void read_first_month(MonthInputs& inputs, const GuardedOutput& output, SaoRecord& record,
                      MonthInHand& month, SoundingTally& tally, const FilingCallback& filed,
                      FirstMonthStations* stations = nullptr,
                      const InputHandling& handling = {});

}  // namespace saotables
