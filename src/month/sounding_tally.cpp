/*
 * Files records while keeping a run's tally, and words the errors that end a run. file_and_tally
 * passes each record to the store, then updates the names and the repeat count from the outcome.
 * The store can then be asked whether it holds anything, or only soundings carried over from the
 * month before. The error makers return their reports, and refuse_two_stations is the one that
 * throws them.
 */
#include "month/sounding_tally.hpp"

#include <algorithm>
#include <utility>

#include "core/fitted_name.hpp"
#include "core/year_month.hpp"

namespace saotables {

namespace {

// The inputs as a report names them: standard input, a few files, or their number.
std::string inputs_named(const std::vector<std::string>& inputs) {
  constexpr std::size_t kInputsNamed = 3;
  if (inputs.empty()) return "stdin";
  if (inputs.size() > kInputsNamed) return std::to_string(inputs.size()) + " inputs";
  std::string named;
  for (const std::string& input : inputs) {
    if (!named.empty()) named += ", ";
    named += input == "-" ? "stdin" : input;
  }
  return named;
}

// ", which holds soundings of 2020-03, 2020-04": at most twelve months, then their count.
std::string months_held_text(std::vector<YearMonth> months) {
  // Fourteen months are listed as the twelve oldest and then "and 2 more months"; sorting first is
  // what makes the named ones the oldest.
  constexpr std::size_t kMonthsNamed = 12;
  if (months.empty()) return "";
  std::sort(months.begin(), months.end());
  std::string text = ", which holds soundings of ";
  for (std::size_t i = 0; i < months.size() && i < kMonthsNamed; ++i) {
    if (i > 0) text += ", ";
    text += year_month_text(months[i]);
  }
  if (months.size() > kMonthsNamed) {
    const std::size_t more = months.size() - kMonthsNamed;
    text += " and " + std::to_string(more) + (more == 1 ? " more month" : " more months");
  }
  return text;
}

}  // namespace

SoundingTally make_sounding_tally(Repeats repeats, bool names_wanted) {
  SoundingTally tally;
  tally.repeats = repeats;
  tally.names_wanted = names_wanted;
  return tally;
}

void note_data_names(SoundingTally& tally, const SaoRecord& record) {
  // The first record offered supplies the names and later ones leave them alone, so the names
  // depend on the order of the records.
  if (tally.names_wanted && !tally.names) tally.names = record_names(record);
}

SoundingFiling file_and_tally(const SaoRecord& record, MonthStore& store, SoundingTally& tally) {
  const SoundingFiling filing = file_sounding(record, store, tally.repeated_stamps);
  // The names are the tabulated month's own records'.
  if (filing.outcome == FilingOutcome::filed || filing.outcome == FilingOutcome::crowded_day) {
    note_data_names(tally, record);
  }
  // The store's count is a running total, so it is copied over the old value; adding it at each
  // record would count earlier repeats again.
  if (tally.repeats == Repeats::counted) tally.repeated = store.repeated_count;
  return filing;
}

// A day's soundings from 23:55 on are filed under the next day, so a time of 235500 or later on
// day 1 comes from the month before. One sounding at 00:10 on day 1, or any on a later day, makes
// the answer false, and so does an empty store.
bool only_carried_over(const MonthStore& store) {
  constexpr std::int32_t kCarriedFrom = 235500;  // HHMMSS
  for (int day = 2; day <= kDays; ++day) {
    if (store.sounding_count[day] > 0) return false;
  }
  if (store.sounding_count[1] == 0) return false;
  // Soundings are numbered from 1, so the count itself is the last valid index.
  for (int n = 1; n <= store.sounding_count[1]; ++n) {
    if (store.sounding_time[1][n] < kCarriedFrom) return false;
  }
  return true;
}

bool has_sounding(const MonthStore& store) {
  for (int day = 1; day <= kDays; ++day) {
    if (store.sounding_count[day] > 0) return true;
  }
  return false;
}

RunOptions page_options(const RunPlan& plan, const std::optional<DataNames>& names) {
  // The plan's options are copied, so the names put in for one page do not alter the plan. A
  // station or system name that was given stands, and the record's own name fills in only where
  // none was.
  RunOptions options = plan.options;
  if (!names) return options;
  if (!plan.station_given) options.station_name = fitted_data_name(names->station, kPageNameWidth);
  if (!plan.system_given) options.system_name = fitted_data_name(names->system, kPageNameWidth);
  return options;
}

// With run set, the message speaks of standard output and of the inputs from this month on;
// without it, of this one month. Seven codes are shown as the first five "and 2 more", while the
// number before the bracket counts all seven.
RunError mixed_month_error(const RunPlan& plan, YearMonth month,
                           const std::vector<StationCode>& codes, bool run) {
  constexpr std::size_t kCodesNamed = 5;
  std::string named;
  for (std::size_t i = 0; i < codes.size() && i < kCodesNamed; ++i) {
    named += (i == 0 ? "" : ", ") + station_code_text(codes[i]);
  }
  if (codes.size() > kCodesNamed) {
    named += " and " + std::to_string(codes.size() - kCodesNamed) + " more";
  }
  const std::string stations = std::to_string(codes.size()) + " stations (" + named + ")";
  const std::string what = run ? "standard output takes one station's months, and the inputs "
                                 "hold soundings of " + stations + " from " +
                                     year_month_text(month) + " on"
                               : year_month_text(month) + " holds soundings of " + stations +
                                     ", whose tables are never mixed";
  return make_report(inputs_named(plan.inputs),
                     what + ": put {station} in the --output name to write each station's "
                            "months, or choose one with --code");
}

void refuse_two_stations(const RunPlan& plan, const RunStations& stations, YearMonth month) {
  const MonthStations* seen = month_stations(stations, month);
  // A month with no notes passes without an error; the checks below are for months that soundings
  // have counted for.
  if (seen == nullptr) return;
  const std::vector<StationCode> kept = kept_stations(stations, *seen);
  if (kept.size() > 1) throw mixed_month_error(plan, month, kept);
  // Soundings did count for the month, but the choice of stations leaves none of them, so the run
  // is refused as having no sounding.
  if (kept.empty()) throw no_sounding_error(plan);
}

// The months are taken by value because months_held_text sorts its own list. With none to name,
// the message ends at "in the input".
RunError no_sounding_error(const RunPlan& plan, std::vector<YearMonth> months_held) {
  const std::string what = plan.mode == RunMode::chosen_month
                               ? "no sounding of " + year_month_text(plan.month) +
                                     " with a usable time stamp"
                               : "no sounding with a usable time stamp";
  return make_report(inputs_named(plan.inputs),
                     what + " in the input" + months_held_text(std::move(months_held)));
}

}  // namespace saotables
