// Files one record that has been read into the month store and shows on the console what
// the filing leaves out with a notice.
#pragma once

#include "core/month_store.hpp"
#include "report/console.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// Files the record's sounding (month/sounding_filing.hpp). A sounding of another month gives
// the mixed-months notice naming the tabulated month, one beyond a day's room the day and the
// number of soundings the day has been offered; the others are only counted.
void file_and_report(const SaoRecord& record, MonthStore& store, Console& console);

}  // namespace saotables
