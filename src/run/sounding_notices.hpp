// What the filing of a sounding leaves out with a notice on the console.
#pragma once

#include "core/month_store.hpp"
#include "month/sounding_filing.hpp"
#include "report/console.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// The notice of a filing, where it has one: a sounding beyond a day's room gives the day and
// the number of soundings the day has been offered; with mixed_months shown, one of another
// month gives the mixed-months notice naming the tabulated month. The others are only counted.
void show_filing_notice(Console& console, const SoundingFiling& filing, const MonthStore& store,
                        bool mixed_months_shown);

// Files the record's sounding (month/sounding_filing.hpp) and shows its notice.
void file_and_report(const SaoRecord& record, MonthStore& store, Console& console);

}  // namespace saotables
