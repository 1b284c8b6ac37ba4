#include "reading/archive_reading.hpp"

#include <algorithm>
#include <memory>
#include <optional>

#include "reading/month_reading.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

namespace {

// Where a month's stations share its one store: the station it is tabulated for, after
// `mixed` (which throws) is given its stations when they are two or more, or when its
// soundings without a code may be another station's than its chosen one. Nothing when the
// month is all of stations left out.
std::optional<StationCode> month_station(const ArchiveFiling& filing,
                                         const ArchiveCallbacks& callbacks, YearMonth month) {
  const MonthStations* seen = month_stations(filing.stations, month);
  if (seen == nullptr) return StationCode{};
  std::vector<StationCode> kept = kept_stations(filing.stations, *seen);
  if (kept.size() == 1 && !kept[0].empty() && seen->uncoded &&
      uncoded_station(*seen) != kept[0]) {
    kept.push_back(StationCode{});  // soundings without a code among those of a chosen one
  }
  if (kept.size() > 1 && callbacks.mixed) callbacks.mixed(month, kept, false);
  if (kept.empty()) return std::nullopt;
  return kept.front();
}

// Where the months are handed on at the end only: the first month that would hold two
// stations, or with one_station a second coded station at all, refused before any month is.
// (Months without a code may be any station's: they are told apart from none.)
void refuse_mixed_months(ArchiveFiling& filing, const ArchivePlan& archive,
                         const ArchiveCallbacks& callbacks) {
  std::vector<StationCode> run;
  for (const MonthStations& seen : every_month_stations(filing.stations)) {
    const YearMonth month = seen.month;
    const std::optional<StationCode> station = month_station(filing, callbacks, month);
    if (station && !station->empty() &&
        std::find(run.begin(), run.end(), *station) == run.end()) {
      run.push_back(*station);
    }
    if (archive.one_station && run.size() > 1 && callbacks.mixed) {
      callbacks.mixed(month, run, true);
      return;
    }
  }
}

// What a month handed on is handed with.
struct Handing {
  const RunPlan& plan;
  const ArchivePlan& archive;
  const ArchiveCallbacks& callbacks;
  ArchiveFiling& filing;
};

// Hands the month on to be written, where it has a sounding of its own to write and a station
// chosen; whether it did.
bool hand_on_month(ShelfMonth& month, const Handing& handing) {
  const ArchiveCallbacks& callbacks = handing.callbacks;
  if (!has_sounding(*month.store)) return false;
  if (handing.plan.mode == RunMode::each_month && only_carried_over(*month.store)) {
    if (callbacks.carried_over) callbacks.carried_over(month.month);
    return false;
  }
  StationCode station = month.station;
  if (!handing.archive.by_station) {
    const std::optional<StationCode> only = month_station(handing.filing, callbacks, month.month);
    if (!only) {  // soundings without a code of a station left out
      handing.filing.other_stations += soundings_of(*month.store);
      return false;
    }
    station = *only;
  }
  callbacks.month({month.month, copy_of_store(*month.store),
                   {month.latitude, month.longitude},
                   page_options(handing.plan,
                                month_names(handing.filing, month.station, month.month)),
                   station});
  return true;
}

}  // namespace

ArchiveCounts read_archive(MonthInputs& inputs, const GuardedOutput& output, const RunPlan& plan,
                           SoundingTally& tally, const ArchivePlan& archive,
                           const ArchiveCallbacks& callbacks) {
  ArchiveFiling filing;
  const bool chosen = plan.mode == RunMode::chosen_month;
  if (chosen) filing.chosen = plan.month;
  filing.by_station = archive.by_station;
  filing.stations.chosen = plan.codes;
  filing.shelf.open_limit = archive.open_months;
  filing.shelf.record_values_kept = keeps_record_values(plan);
  if (plan.mode == RunMode::each_month) open_aside_file(filing.shelf);
  bool handed = false;  // a month with a sounding has been handed on
  filing.repeats = tally.repeated_stamps;
  const MonthLeaving hand_on = [&](ShelfMonth& month) {
    handed = hand_on_month(month, {plan, archive, callbacks, filing}) || handed;
  };
  // Once a second station is met where stations share a month's store, no month is handed on
  // before the reading ends and every month's stations are known. Where they are apart, the
  // months without a station code wait for the end, when it is known whose they are.
  bool holding = false;
  const MonthLeaving streaming = [&](ShelfMonth& month) {
    if (archive.by_station ? !month.station.empty() : !holding) hand_on(month);
  };
  const MonthLeaving kept = [](ShelfMonth&) {};  // handed on at the end
  const bool at_end = archive.all_at_end || chosen;
  const MonthLeaving& leaving = at_end ? kept : streaming;
  const auto record = std::make_unique<SaoRecord>();
  read_month_records(inputs, output, *record, [&](const SaoRecord& read) {
    const ArchiveOutcome outcome = file_archive_record(filing, read, inputs.open_index, leaving);
    holding = holding || (!archive.by_station && filing.stations.coded.size() > 1);
    note_data_names(tally, read);
    if (callbacks.outcome) callbacks.outcome(outcome);
  }, {}, callbacks.inputs);
  if (!archive.by_station && (at_end || holding)) refuse_mixed_months(filing, archive, callbacks);
  settle_uncoded_months(filing, leaving, callbacks.uncoded_joined);
  if (at_end || holding) {
    visit_every_month(filing.shelf, hand_on);
  } else {
    hand_on_changed_months(filing.shelf, streaming);
    visit_every_month(filing.shelf, [&](ShelfMonth& month) {
      if (archive.by_station && month.station.empty()) hand_on(month);
    });
  }
  if (chosen && !handed) throw no_sounding_error(plan, filing.other_months_met);
  return {filing.other_months, filing.unusable_stamps, filing.other_stations};
}

}  // namespace saotables
