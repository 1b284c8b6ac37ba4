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

void note_names(ArchiveFiling& filing, const SaoRecord& record, const StationMonth& key) {
  if (filing.last_named == key || filing.names.contains(key)) return;
  if (std::optional<DataNames> names = record_names(record)) {
    filing.names.emplace(key, std::move(*names));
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
  const StationCode shelved = filing.by_station ? station : StationCode{};
  const bool chosen = is_chosen(filing.stations, station);
  const std::optional<SoundingStamp> stamp = sounding_stamp(record);
  // A run of records announcing no group stands here for them all (none has a time stamp).
  const auto records = static_cast<std::uint64_t>(record.run_length);
  if (!chosen) {
    filing.other_stations += records;
    if (stamp) {
      const CountingDay counting = counting_day(*stamp);
      if (tabulated(filing, counting.month)) note_station(filing.stations, counting.month, station);
    }
    return {{FilingOutcome::another_station}};
  }
  if (!stamp) {
    filing.unusable_stamps += records;
    return {{FilingOutcome::unusable_stamp}};
  }
  const CountingDay counting = counting_day(*stamp);
  if (counting.from_month_before && tabulated(filing, previous_month(counting.month))) {
    ShelfMonth& before =
        shelf_month(filing.shelf, previous_month(counting.month), leaving, shelved);
    ++before.store->past_last_day_count;
    before.changed = true;
  }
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
  for (const MonthShelf::Aside& aside : filing.shelf.aside) {
    if (aside.station.empty()) uncoded.push_back(aside.month);
  }
  for (const YearMonth month : uncoded) {
    const auto seen = filing.stations.months.find(month);
    const StationCode station =
        seen == filing.stations.months.end() ? StationCode{} : uncoded_station(seen->second);
    if (station.empty() && is_chosen(filing.stations, station)) continue;  // a station of its own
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
    const auto names = filing.names.find({StationCode{}, month});
    if (names != filing.names.end()) filing.names.try_emplace({station, month}, names->second);
  }
}

std::optional<DataNames> month_names(const ArchiveFiling& filing, const StationCode& station,
                                     YearMonth month) {
  const auto names = filing.names.find({station, month});
  if (names == filing.names.end()) return std::nullopt;
  return names->second;
}

}  // namespace saotables
