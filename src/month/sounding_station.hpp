// The station of each sounding, and the stations of each month as the soundings that count for
// it name them. A record that gives no code belongs to the station of the record before it in
// the same file; a file that never gives one is a station of no code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "core/sorted_table.hpp"
#include "core/station_code.hpp"
#include "core/year_month.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// The station the records of the file being read belong to so far.
struct FileStation {
  std::size_t file = SIZE_MAX;  // the input the records came from
  StationCode code;
};

// The station of `record`, the next of input `file`: its own code, else the one before it in
// the same file, else none.
StationCode record_station(FileStation& station, const SaoRecord& record, std::size_t file);

// The stations whose soundings count for one month: the first coded one to come (an empty
// code: none), whether other coded ones came after it, and whether soundings without a code
// came too. A few bytes a month, whatever the number of months.
struct MonthStations {
  YearMonth month;
  StationCode first;
  bool more = false;  // RunStations::more_coded holds the others
  bool uncoded = false;
};

inline YearMonth month_of(const MonthStations& stations) { return stations.month; }

// The stations of every month, as the soundings are filed.
struct RunStations {
  SortedTable<MonthStations, month_of> months;
  // The coded stations after the first of each month that has more than one, as they came.
  std::map<YearMonth, std::vector<StationCode>> more_coded;
  std::vector<StationCode> chosen;  // --code: only these (NOCODE: an empty code); empty: all
  std::vector<StationCode> coded;   // the coded stations of every month, as they came
  MonthStations* last = nullptr;    // the month noted last, kept to spare the look-up
};

// Notes that a sounding of `station` counts for `month`.
void note_station(RunStations& stations, YearMonth month, const StationCode& station);

// The stations of the month; none where no sounding has counted for it.
const MonthStations* month_stations(const RunStations& stations, YearMonth month);

// Every month's stations, oldest first.
const SortedTable<MonthStations, month_of>::InOrder& every_month_stations(RunStations& stations);

// The month's coded stations, in the order they came.
std::vector<StationCode> coded_stations(const RunStations& stations, const MonthStations& month);

// Whether the soundings of this station are kept (every station when none is chosen).
bool is_chosen(const RunStations& stations, const StationCode& station);

// The station the soundings without a code of the month count as: the month's one coded
// station where it has exactly one, else the station of no code.
StationCode uncoded_station(const MonthStations& month);

// The stations a month is tabulated for, once every sounding is filed: its chosen coded
// stations, and the station of no code where soundings without one stay apart and it is chosen.
std::vector<StationCode> kept_stations(const RunStations& stations, const MonthStations& month);

}  // namespace saotables
