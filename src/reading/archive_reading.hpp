// An archive's months in one reading: the inputs read once as one stream of records
// (reading/month_reading.hpp), every sounding filed into the month it counts for
// (month/archive_filing.hpp), and each month handed to a callback once it is complete as far
// as the reading can tell: when it leaves the few months kept open (for inputs in time order,
// when the reading has moved on past it), or at the end. A month whose soundings come again
// after it was handed on (inputs out of time order) is taken back and handed on again, whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/month_in_hand.hpp"
#include "core/run_plan.hpp"
#include "input/month_inputs.hpp"
#include "month/archive_filing.hpp"
#include "month/sounding_tally.hpp"
#include "reading/month_reading.hpp"

namespace saotables {

struct ArchivePlan {
  bool all_at_end = false;     // hand the months on at the end only, oldest first, each once
  std::size_t open_months = 3; // month stores open at once (about 5 MB each)
  // Whether each station's months are handed on apart; otherwise a month of two stations is
  // refused (ArchiveCallbacks::mixed) and, once a second station is met, no month is handed
  // on before the reading ends.
  bool by_station = false;
  bool one_station = false;  // and so is a second coded station at all (one output for all)
};

struct ArchiveCallbacks {
  // Writes the month: a store of its own, its position, and the names on its pages (those the
  // plan gives, the others as the data have given them so far).
  std::function<void(MonthInHand)> month;
  std::function<void(const ArchiveOutcome&)> outcome;  // after each record's filing; may be empty
  // A month of two or more stations where they are not handed on apart, with its stations,
  // before the month is handed on; expected to throw. With one_station, a second coded
  // station's first month, `run` set, with the run's stations.
  std::function<void(YearMonth, const std::vector<StationCode>&, bool run)> mixed;
  InputHandling inputs;  // how the inputs are read (reading/month_reading.hpp)
  // With RunMode::each_month, a month not handed on because its only soundings are carried
  // over from 23:55 on the month before's last day (month/sounding_tally.hpp); may be empty.
  std::function<void(YearMonth)> carried_over;
  // Where stations are apart: the soundings without a code of the month joined the station's
  // month once every input was read (month/archive_filing.hpp); may be empty.
  UncodedJoining uncoded_joined;
};

struct ArchiveCounts {
  std::uint64_t other_months = 0;     // soundings of months other than the chosen one
  std::uint64_t unusable_stamps = 0;  // records without a usable time stamp
  std::uint64_t other_stations = 0;   // soundings of stations not chosen (RunPlan::codes)
};

// Reads every input and hands the months on (each station's apart, with by_station), each
// named by its own records, tallying the names the data give. With
// RunMode::chosen_month that month is handed on once, at the end, and is the "no sounding"
// report when it has none; soundings are filed as the tally's repeated_stamps say; otherwise
// every month with at least one filed sounding, as it
// completes, or, with all_at_end, oldest first at the end. Errors of the reading, of the
// months' temporary file and of the callbacks end it where they happen.
ArchiveCounts read_archive(MonthInputs& inputs, const GuardedOutput& output, const RunPlan& plan,
                           SoundingTally& tally, const ArchivePlan& archive,
                           const ArchiveCallbacks& callbacks);

}  // namespace saotables
