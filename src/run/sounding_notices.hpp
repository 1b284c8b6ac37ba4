// The notices of a run's soundings as the user sees them: what the filing leaves out with a
// notice on the console (another month, a crowded day); in an options run, at most
// kNoticesShown of each kind and a count at the end, and the soundings that repeat a time
// stamp (counted by month/sounding_tally.hpp).
#pragma once

#include <string>

#include "core/month_store.hpp"
#include "month/sounding_counts_text.hpp"
#include "month/sounding_filing.hpp"
#include "month/sounding_tally.hpp"
#include "report/console.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// How many notices of one kind an options run shows before it only counts them.
constexpr int kNoticesShown = 10;

// Whether the mixed-months notice is shown: by a run of the first month, not where the
// soundings of other months go to months of their own or are left out as not chosen.
enum class MixedMonths { shown, not_shown };

// Whether a notice names the month of the sounding it is about: in a run over every month,
// where the day alone does not tell which month's it is.
enum class NoticeMonth { unnamed, named };

// What the notices of one run show and have counted, and the tally of its soundings.
struct SoundingReport {
  Console& console;
  bool summed = false;  // at most kNoticesShown of each kind, then a count at the end
  NoticeMonth month = NoticeMonth::unnamed;
  long long mixed_months_shown = 0;
  long long mixed_months_held = 0;  // not shown: counted for the line at the end
  long long crowded_shown = 0;
  long long crowded_held = 0;
  bool unusable_counted = false;  // the line of the soundings without a usable time stamp
  long long unusable_stamps = 0;  // set before the summary, once the reading knows it
  SoundingTally tally{};
};

// The report of a dialogue run (every notice as it comes, nothing counted) or of an options
// run (its tally counts repeats as `repeats` says and keeps the names where the plan wants
// them).
SoundingReport dialogue_report(Console& console);
SoundingReport options_report(Console& console, const RunPlan& plan, Repeats repeats);

// The notice of a filing, where it has one: a sounding beyond a day's room gives the day and
// the number of soundings the day has been offered (and, with NoticeMonth::named, its month,
// the store's); with mixed months shown, one of another
// month gives the mixed-months notice naming the tabulated month. The others are only counted.
void show_filing_notice(SoundingReport& report, const SoundingFiling& filing,
                        const MonthStore& store, MixedMonths mixed);

// Files and tallies the record's sounding (month/sounding_tally.hpp), and shows its notice.
void file_and_report(const SaoRecord& record, MonthStore& store, SoundingReport& report);
// The same as the dialogue reports it: every notice as it comes, nothing counted.
void file_and_report(const SaoRecord& record, MonthStore& store, Console& console);

// The lines at the end of an options run's notices: how many of each kind were not shown, how
// many soundings had no usable time stamp, and how many repeated a time stamp of their day
// already read.
void show_notice_summary(SoundingReport& report);

// One line that counts soundings (month/sounding_counts_text.hpp) as a notice; none for an
// empty one.
void show_count_line(Console& notices, const std::string& line);

}  // namespace saotables
