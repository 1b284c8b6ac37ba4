/*
 * Sorts soundings into stores by station and month and counts those that go into none.
 * file_archive_record takes one record at a time: it finds the station, then the month counted
 * for, then passes the record to file_sounding_of_month with the store from the shelf. Where
 * stations are apart, soundings without a code lie under an empty StationCode until
 * settle_uncoded_months, run after the last record, joins them to a coded station, keeps them or
 * drops them. Names are kept beside the shelf, so month_names needs no store.
 */
#include "month/archive_filing.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "month/counting_day.hpp"
#include "month/month_joining.hpp"
#include "month/sounding_stamp.hpp"

namespace saotables {

namespace {

bool tabulated(const ArchiveFiling& filing, YearMonth month) {
  return filing.chosen.month == 0 || filing.chosen == month;
}

// The place of these names among the run's different names, added where the last few
// differ (months name alike, so that a look among the last few nearly always finds them).
std::uint32_t different_names_place(ArchiveFiling& filing, DataNames names) {
  std::vector<DataNames>& different = filing.different_names;
  constexpr std::size_t kLooked = 8;
  // Goes back over at most eight places: of 20, those from 19 down to 12. Equal names further back
  // are added a second time.
  for (std::size_t i = different.size(); i > 0 && i + kLooked > different.size(); --i) {
    const DataNames& kept = different[i - 1];
    if (kept.station == names.station && kept.system == names.system) {
      return static_cast<std::uint32_t>(i - 1);
    }
  }
  different.push_back(std::move(names));
  return static_cast<std::uint32_t>(different.size() - 1);
}

void note_names(ArchiveFiling& filing, const SaoRecord& record, const StationMonth& key) {
  // The first names found for a month stand. A record giving none sets nothing, so the next one is
  // asked again.
  if (filing.last_named == key || filing.names.find(key) != nullptr) return;
  if (std::optional<DataNames> names = record_names(record)) {
    filing.names.add({key, different_names_place(filing, std::move(*names))});
    filing.last_named = key;
  }
}

void note_other_month(ArchiveFiling& filing, YearMonth month) {
  ++filing.other_months;
  std::vector<YearMonth>& met = filing.other_months_met;
  if (!met.empty() && met.back() == month) return;  // inputs in time order: nearly always
  if (std::find(met.begin(), met.end(), month) == met.end()) met.push_back(month);
}

}  // namespace

ArchiveOutcome file_archive_record(ArchiveFiling& filing, const SaoRecord& record,
                                   std::size_t file, const MonthLeaving& leaving) {
  const StationCode station = record_station(filing.file_station, record, file);
  // With one store for each month, soundings of all stations are shelved under the empty code, and
  // their names with them.
  const StationCode shelved = filing.by_station ? station : StationCode{};
  const bool chosen = is_chosen(filing.stations, station);
  const std::optional<SoundingStamp> stamp = sounding_stamp(record);
  // A run of records announcing no group stands here for them all (none has a time stamp).
  const auto records = static_cast<std::uint64_t>(record.run_length);
  if (!chosen) {
    filing.other_stations += records;
    if (stamp) {
      const CountingDay counting = counting_day(*stamp);
      // Noted although left out, as settle_uncoded_months judges by these notes which station a
      // month's uncoded soundings go with.
      if (tabulated(filing, counting.month)) note_station(filing.stations, counting.month, station);
    }
    return {{FilingOutcome::another_station}};
  }
  if (!stamp) {
    filing.unusable_stamps += records;
    return {{FilingOutcome::unusable_stamp}};
  }
  const CountingDay counting = counting_day(*stamp);
  // With January chosen, a sounding of 31 January 23:55 adds to January's count here, then leaves
  // below as another month's, since it counts for February.
  if (counting.from_month_before && tabulated(filing, previous_month(counting.month))) {
    ShelfMonth& before =
        shelf_month(filing.shelf, previous_month(counting.month), leaving, shelved);
    ++before.store->past_last_day_count;
    before.changed = true;
  }
  // From 23:55 on 31 December of kLastYear the month counted for is the next January. With that
  // December tabulated, the sounding was counted just above, so other_months stays as it is.
  if (counting.month.year > kLastYear) {  // no year after the last is opened
    if (tabulated(filing, previous_month(counting.month))) return {{FilingOutcome::past_last_day}};
    ++filing.other_months;
    return {{FilingOutcome::another_month}};
  }
  if (!tabulated(filing, counting.month)) {
    note_other_month(filing, counting.month);
    return {{FilingOutcome::another_month}};
  }
  note_station(filing.stations, counting.month, station);
  ShelfMonth& month = shelf_month(filing.shelf, counting.month, leaving, shelved);
  const SoundingFiling filed = file_sounding_of_month(record, *stamp, counting, *month.store,
                                                      filing.repeats);
  const StationPosition position = record_position(record);
  month.latitude = position.latitude;
  month.longitude = position.longitude;
  month.changed = true;
  note_names(filing, record, {shelved, counting.month});
  return {filed, month.store.get(), shelved};
}

void settle_uncoded_months(ArchiveFiling& filing, const MonthLeaving& leaving,
                           const UncodedJoining& joined) {
  if (!filing.by_station) return;
  std::vector<YearMonth> uncoded;
  for (const ShelfMonth& open : filing.shelf.open) {
    if (open.station.empty()) uncoded.push_back(open.month);
  }
  std::vector<const MonthShelf::Aside*> aside;  // in the order they were first put aside
  for (const MonthShelf::Aside& month : filing.shelf.aside.in_order()) {
    if (month.station.empty()) aside.push_back(&month);
  }
  std::sort(aside.begin(), aside.end(), [](const MonthShelf::Aside* a, const MonthShelf::Aside* b) {
    return a->order < b->order;
  });
  // Months are copied out before the loop below, which drops and opens months on the shelf these
  // pointers lead into.
  for (const MonthShelf::Aside* month : aside) uncoded.push_back(month->month);
  for (const YearMonth month : uncoded) {
    const MonthStations* seen = month_stations(filing.stations, month);
    const StationCode station = seen == nullptr ? StationCode{} : uncoded_station(*seen);
    // No single coded station was found and the empty code is itself chosen, so the store stays
    // where it is.
    if (station.empty() && is_chosen(filing.stations, station)) continue;  // a station of its own
    // Copied before the drop, as the soundings are needed afterwards, to be joined or just
    // counted.
    const std::unique_ptr<ShelfMonth> copy = copy_of_month(filing.shelf, month, StationCode{});
    drop_month(filing.shelf, month, StationCode{});
    if (copy == nullptr) continue;
    if (station.empty() || !is_chosen(filing.stations, station)) {
      filing.other_stations += soundings_of(*copy->store);
      continue;
    }
    if (joined) joined(month, station);
    ShelfMonth& into = shelf_month(filing.shelf, month, leaving, station);
    join_soundings(*into.store, *copy->store);
    into.changed = true;
    // Only the index into different_names is passed on, so the station's month shares the names.
    if (const MonthNamed* named = filing.names.find({StationCode{}, month})) {
      filing.names.add({{station, month}, named->names});
    }
  }
}

std::optional<DataNames> month_names(const ArchiveFiling& filing, const StationCode& station,
                                     YearMonth month) {
  const MonthNamed* named = filing.names.find({station, month});
  if (named == nullptr) return std::nullopt;
  return filing.different_names[named->names];
}

}  // namespace saotables
