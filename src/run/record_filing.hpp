// Files one record that has been read into the month store: its sounding under its day, or
// the notice or count of why it is left out.
#pragma once

#include "core/month_store.hpp"
#include "report/console.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// The tabulated month is the month and year of the first sounding with a usable time stamp;
// soundings of other months give a console notice, and a sounding beyond a day's room is
// shown on the console as lost.
void file_record(const SaoRecord& record, MonthStore& store, Console& console);

}  // namespace saotables
