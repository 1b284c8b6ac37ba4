// The filing of a run over many months: every sounding goes into the store of its station's
// month, the month it counts for (month/counting_day.hpp), or, when one month is chosen, into
// that month's alone. The months are kept on a shelf (month/month_shelf.hpp), one store for each
// station and month; a month that leaves the open ones, and every open one at the end, is
// handed on to be written. Soundings without a station code are kept apart until the reading
// ends (settle_uncoded_months).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/sorted_table.hpp"
#include "core/station_code.hpp"
#include "core/year_month.hpp"
#include "month/month_shelf.hpp"
#include "month/sounding_filing.hpp"
#include "month/sounding_station.hpp"
#include "sao/data_names.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

using StationMonth = std::pair<StationCode, YearMonth>;

// A station's month whose records give names: which of the run's different names they are.
struct MonthNamed {
  StationMonth month;
  std::uint32_t names = 0;  // in ArchiveFiling::different_names
};

inline StationMonth named_month(const MonthNamed& named) { return named.month; }

struct ArchiveFiling {
  MonthShelf shelf;
  YearMonth chosen;  // month 0: every month
  // Each station's months in stores of their own; otherwise one store for each month, whose
  // stations are only noted (the run refuses a month of two).
  bool by_station = false;
  RunStations stations;
  FileStation file_station;
  // The names each station's month gives, from its first record that gives them: a station's
  // months nearly always share them, kept once.
  SortedTable<MonthNamed, named_month> names;
  std::vector<DataNames> different_names;
  StationMonth last_named{};  // the month and station whose names were found last
  RepeatedStamps repeats = RepeatedStamps::filed;
  // The soundings that went into no month's store.
  std::uint64_t other_months = 0;     // that count for a month other than the chosen one
  std::uint64_t unusable_stamps = 0;  // of records whose time stamp is incomplete or damaged
  std::uint64_t other_stations = 0;   // of stations not chosen
  // With a chosen month: the other months met, each once, in the order of their first sounding.
  std::vector<YearMonth> other_months_met;
};

struct ArchiveOutcome {
  SoundingFiling filing;
  const MonthStore* store = nullptr;  // the store the sounding went to, where it went to one
  StationCode station{};  // whose store it is: none where the stations share a month's store
};

// Files the record's sounding, the next of input `file`, into its station's month's store:
// filed under its day, lost on a crowded day, or left out as a repeat
// where repeats are dropped (counted either way). A sounding from 23:55 on a month's last day
// counts for the next month, and is counted as past the last day in the store of the month of
// its own date. The month's position becomes the record's (its group 1 latitude and
// longitude). The stores count neither soundings of other months, nor unusable time stamps,
// nor soundings of stations left out: those belong to no month.
ArchiveOutcome file_archive_record(ArchiveFiling& filing, const SaoRecord& record,
                                   std::size_t file, const MonthLeaving& leaving);

// Told that the soundings without a code of the month joined the station's month, before
// that month is handed on again.
using UncodedJoining = std::function<void(YearMonth, const StationCode&)>;

// Once every record is filed, where stations are apart: the soundings without a code of a
// month of one coded station join that station's month (handed on again, `joined` told
// first, where it is not empty), or are left out with it where it is not chosen; those of
// other months stay a station of their own, kept when it is chosen.
void settle_uncoded_months(ArchiveFiling& filing, const MonthLeaving& leaving,
                           const UncodedJoining& joined = {});

// The names the month of this station gives; none where its records name nothing.
std::optional<DataNames> month_names(const ArchiveFiling& filing, const StationCode& station,
                                     YearMonth month);

}  // namespace saotables
