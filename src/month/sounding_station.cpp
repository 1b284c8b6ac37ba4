/*
 * Works out which station each sounding belongs to and gathers, month by month, the stations seen.
 * record_station carries a code forward within one input, and note_station records the result
 * under its month. The questions about a month's stations are answered from those notes, so
 * kept_stations gives its final answer only after the last sounding is noted.
 */
#include "month/sounding_station.hpp"

#include <algorithm>
#include <optional>

#include "sao/data_names.hpp"

namespace saotables {

StationCode record_station(FileStation& station, const SaoRecord& record, std::size_t file) {
  // A new input starts with no code, so the last station of one file never passes to the next.
  if (station.file != file) station = {file, StationCode{}};
  if (const std::optional<StationCode> code = record_station_code(record)) station.code = *code;
  return station.code;
}

void note_station(RunStations& stations, YearMonth month, const StationCode& station) {
  if (stations.last == nullptr || stations.last->month != month) {
    MonthStations made;
    made.month = month;
    stations.last = stations.months.add(made).first;
  }
  MonthStations& seen = *stations.last;
  if (station.empty()) {
    seen.uncoded = true;
    return;
  }
  if (seen.first == station) return;
  if (seen.first.empty()) {
    seen.first = station;
  } else {
    // Soundings of A, B, A, C leave A in first and B, C here. The entry made by this look-up never
    // stays empty, since a station not found in it is added at once.
    std::vector<StationCode>& more = stations.more_coded[month];
    if (std::find(more.begin(), more.end(), station) != more.end()) return;
    more.push_back(station);
    seen.more = true;
  }
  if (std::find(stations.coded.begin(), stations.coded.end(), station) == stations.coded.end()) {
    stations.coded.push_back(station);
  }
}

const MonthStations* month_stations(const RunStations& stations, YearMonth month) {
  return stations.months.find(month);
}

const SortedTable<MonthStations, month_of>::InOrder& every_month_stations(RunStations& stations) {
  stations.last = nullptr;  // the months merged into their order move
  return stations.months.in_order();
}

std::vector<StationCode> coded_stations(const RunStations& stations, const MonthStations& month) {
  std::vector<StationCode> coded;
  if (month.first.empty()) return coded;
  coded.push_back(month.first);
  if (month.more) {
    // The flag is set only after a station has been added to more_coded, so at() finds the month.
    const std::vector<StationCode>& more = stations.more_coded.at(month.month);
    coded.insert(coded.end(), more.begin(), more.end());
  }
  return coded;
}

bool is_chosen(const RunStations& stations, const StationCode& station) {
  return stations.chosen.empty() ||
         std::find(stations.chosen.begin(), stations.chosen.end(), station) !=
             stations.chosen.end();
}

StationCode uncoded_station(const MonthStations& month) {
  return month.more ? StationCode{} : month.first;
}

std::vector<StationCode> kept_stations(const RunStations& stations, const MonthStations& month) {
  std::vector<StationCode> kept;
  for (const StationCode& code : coded_stations(stations, month)) {
    if (is_chosen(stations, code)) kept.push_back(code);
  }
  // With exactly one coded station, the uncoded soundings count as that station's and get no entry
  // of their own. Stations A and B with uncoded soundings give three entries when none is chosen;
  // A with uncoded soundings gives one.
  const bool one_coded = !month.first.empty() && !month.more;
  if (month.uncoded && !one_coded && is_chosen(stations, StationCode{})) {
    kept.push_back(StationCode{});
  }
  return kept;
}

}  // namespace saotables
