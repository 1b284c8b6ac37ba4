// What a run counts of its soundings beyond their filing: the soundings that repeat a time
// stamp of their day already read, the names the data give, and whether a month holds a
// sounding at all. Prints nothing: the driver words the notices and reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/month_store.hpp"
#include "core/run_error.hpp"
#include "core/run_options.hpp"
#include "core/run_plan.hpp"
#include "month/sounding_filing.hpp"
#include "month/sounding_station.hpp"
#include "sao/data_names.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// Whether repeated time stamps are counted: not in a dialogue run, nor where the soundings go
// to many months.
enum class Repeats { not_counted, counted };

struct SoundingTally {
  Repeats repeats = Repeats::not_counted;
  RepeatedStamps repeated_stamps = RepeatedStamps::filed;  // or dropped (--drop-repeats)
  bool names_wanted = false;  // the names the first record that gives them gives are kept
  // Repeats::counted: soundings that repeat a time stamp of their day already filed (the
  // store counts them, month/sounding_filing.hpp)
  long long repeated = 0;
  std::optional<DataNames> names{};
};

SoundingTally make_sounding_tally(Repeats repeats, bool names_wanted);

// Keeps the names the record gives, where the tally wants them and has none yet.
void note_data_names(SoundingTally& tally, const SaoRecord& record);

// Files the record's sounding (month/sounding_filing.hpp) as the tally's repeated_stamps say,
// keeps the names it gives where it counts for the month, and counts a repeated time stamp.
SoundingFiling file_and_tally(const SaoRecord& record, MonthStore& store, SoundingTally& tally);

// Whether the store holds a filed sounding.
bool has_sounding(const MonthStore& store);

// Whether the store's only soundings are those from 23:55 on the last day of the month before,
// which count for 00 UT of its first day (as a year's folder ends on 31 December).
bool only_carried_over(const MonthStore& store);

// The options with the names the data give, for each of station and system the plan did not
// give, cut to the pages' width.
RunOptions page_options(const RunPlan& plan, const std::optional<DataNames>& names);

// The report of a run that files no sounding (none of the chosen month, with
// RunMode::chosen_month): it is missing in the input, which is named when its files are few;
// a chosen month's report names the months the input holds (`months_held`, any order), at
// most twelve and then their count.
RunError no_sounding_error(const RunPlan& plan, std::vector<YearMonth> months_held = {});

// The report of a month whose soundings come from two or more stations where they are not
// written apart: the month, the codes (the first five, then how many more), and how to choose.
// With `run`, the stations are the run's, whose months go to one output, from `month` on.
RunError mixed_month_error(const RunPlan& plan, YearMonth month,
                           const std::vector<StationCode>& codes, bool run = false);

// A month of one store is one station's: mixed_month_error where the soundings that count for
// it are of two stations, no_sounding_error where they all turn out to be of stations left out.
void refuse_two_stations(const RunPlan& plan, const RunStations& stations, YearMonth month);

}  // namespace saotables
