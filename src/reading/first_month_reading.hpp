// The month of a run without chosen months: the inputs read once as one stream of records,
// every sounding filed into one store (month/sounding_filing.hpp), whose month is the month
// the first sounding with a usable time stamp counts for, and tallied.
#pragma once

#include <functional>

#include "core/month_in_hand.hpp"
#include "input/month_inputs.hpp"
#include "month/sounding_filing.hpp"
#include "month/sounding_tally.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// After each record's filing: the filing and the store it was offered to.
using FilingCallback = std::function<void(const SoundingFiling&, const MonthStore&)>;

// Reads every input into the month's store (which the caller made, empty) and tallies the
// soundings; `filed` (may be empty) follows each record's filing. The month's position becomes
// the last record's. Errors of the reading and of the callback end it where they happen.
void read_first_month(MonthInputs& inputs, const GuardedOutput& output, SaoRecord& record,
                      MonthInHand& month, SoundingTally& tally, const FilingCallback& filed);

}  // namespace saotables
