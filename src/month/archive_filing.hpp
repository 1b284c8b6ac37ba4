// The filing of a run over many months: every sounding goes into the store of the month it
// counts for (month/counting_day.hpp), or, when one month is chosen, into that month's alone.
// The months are kept on a shelf (month/month_shelf.hpp); a month that leaves the open ones,
// and every open one at the end, is handed on to be written.
#pragma once

#include <cstdint>

#include "core/year_month.hpp"
#include "month/month_shelf.hpp"
#include "month/sounding_filing.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

struct ArchiveFiling {
  MonthShelf shelf;
  YearMonth chosen;  // month 0: every month
  // The soundings that went into no month's store.
  std::uint64_t other_months = 0;     // that count for a month other than the chosen one
  std::uint64_t unusable_stamps = 0;  // of records whose time stamp is incomplete or damaged
};

struct ArchiveOutcome {
  SoundingFiling filing;
  const MonthStore* store = nullptr;  // the store the sounding went to, where it went to one
};

// Files the record's sounding into its month's store: filed under its day, or lost on a
// crowded day. A sounding from 23:55 on a month's last day counts for the next month, and is
// counted as past the last day in the store of the month of its own date. The month's
// position becomes the record's (its group 1 latitude and longitude). The stores count
// neither soundings of other months nor unusable time stamps: those belong to no month.
ArchiveOutcome file_archive_record(ArchiveFiling& filing, const SaoRecord& record,
                                   const MonthLeaving& leaving);

}  // namespace saotables
