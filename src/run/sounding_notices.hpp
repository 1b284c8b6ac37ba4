// What the filing of a sounding leaves out with a notice on the console; in an options run also
// what the soundings tell beyond that (repeated time stamps, the names the data give), summed
// up at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/month_store.hpp"
#include "core/run_error.hpp"
#include "core/run_options.hpp"
#include "month/sounding_filing.hpp"
#include "report/console.hpp"
#include "sao/data_names.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// How many notices of one kind an options run shows before it only counts them.
constexpr int kNoticesShown = 10;

// What the notices of one run show and what they have counted.
struct SoundingReport {
  Console& console;
  bool summed = false;           // at most kNoticesShown of each kind, then a count at the end
  bool repeats_counted = false;  // time stamps already filed for the day are counted
  bool names_wanted = false;     // the names the first record that gives them gives are kept

  long long mixed_months_shown = 0;
  long long mixed_months_held = 0;  // not shown: counted for the line at the end
  long long crowded_shown = 0;
  long long crowded_held = 0;
  long long repeated = 0;
  // repeats_counted: for each day of the month, once it has a sounding, a bit per second
  std::vector<std::unique_ptr<std::uint64_t[]>> stamps_seen{};
  std::optional<DataNames> names{};
};

// The report of a dialogue run (every notice as it comes, nothing counted) or of an options
// run.
SoundingReport dialogue_report(Console& console);
SoundingReport options_report(Console& console, bool all_notices, bool names_wanted);

// The notice of a filing, where it has one: a sounding beyond a day's room gives the day and
// the number of soundings the day has been offered; with mixed_months shown, one of another
// month gives the mixed-months notice naming the tabulated month. The others are only counted.
void show_filing_notice(SoundingReport& report, const SoundingFiling& filing,
                        const MonthStore& store, bool mixed_months_shown);
void show_filing_notice(Console& console, const SoundingFiling& filing, const MonthStore& store,
                        bool mixed_months_shown);

// Keeps the names the record gives, where the report wants them and has none yet.
void note_data_names(SoundingReport& report, const SaoRecord& record);

// Files the record's sounding (month/sounding_filing.hpp), counts a repeated time stamp and
// shows its notice.
void file_and_report(const SaoRecord& record, MonthStore& store, SoundingReport& report);
// The same as the dialogue reports it: every notice as it comes, nothing counted.
void file_and_report(const SaoRecord& record, MonthStore& store, Console& console);

// Whether the store holds a filed sounding.
bool has_sounding(const MonthStore& store);

// The report of an options run that files no sounding (or none of the month it was asked
// for): `what` is missing in the input, which is named when its files are few.
RunError no_sounding_report(const std::vector<std::string>& inputs,
                            std::string_view what = "no sounding with a usable time stamp");

// The options with the names the data give, for each of station and system the command line
// did not give, cut to the pages' 30 bytes.
RunOptions with_data_names(RunOptions options, bool station_given, bool system_given,
                           const std::optional<DataNames>& names);

// The lines at the end of an options run's notices: how many of each kind were not shown, and
// how many soundings repeated a time stamp of their day already read.
void show_notice_summary(SoundingReport& report);

}  // namespace saotables
