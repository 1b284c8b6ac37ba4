#include "month/sounding_station.hpp"

#include <algorithm>
#include <optional>

#include "sao/data_names.hpp"

namespace saotables {

StationCode record_station(FileStation& station, const SaoRecord& record, std::size_t file) {
  if (station.file != file) station = {file, StationCode{}};
  if (const std::optional<StationCode> code = record_station_code(record)) station.code = *code;
  return station.code;
}

void note_station(RunStations& stations, YearMonth month, const StationCode& station) {
  if (stations.last == nullptr || stations.last_month != month) {
    stations.last = &stations.months[month];
    stations.last_month = month;
  }
  MonthStations& seen = *stations.last;
  if (station.empty()) {
    seen.uncoded = true;
  } else if (std::find(seen.coded.begin(), seen.coded.end(), station) == seen.coded.end()) {
    seen.coded.push_back(station);
    if (std::find(stations.coded.begin(), stations.coded.end(), station) == stations.coded.end()) {
      stations.coded.push_back(station);
    }
  }
}

bool is_chosen(const RunStations& stations, const StationCode& station) {
  return stations.chosen.empty() ||
         std::find(stations.chosen.begin(), stations.chosen.end(), station) !=
             stations.chosen.end();
}

StationCode uncoded_station(const MonthStations& month) {
  return month.coded.size() == 1 ? month.coded.front() : StationCode{};
}

std::vector<StationCode> kept_stations(const RunStations& stations, const MonthStations& month) {
  std::vector<StationCode> kept;
  for (const StationCode& code : month.coded) {
    if (is_chosen(stations, code)) kept.push_back(code);
  }
  if (month.uncoded && month.coded.size() != 1 && is_chosen(stations, StationCode{})) {
    kept.push_back(StationCode{});
  }
  return kept;
}

}  // namespace saotables
