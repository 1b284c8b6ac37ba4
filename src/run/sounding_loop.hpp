// Reads the input record by record and files every sounding of the tabulated month.
#pragma once

#include "report/console.hpp"
#include "core/month_store.hpp"
#include "sao/input_source.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// Returns when the input is at its end. The tabulated month is the month and year of the first
// sounding with a usable time stamp; soundings of other months give a console notice.
void run_sounding_loop(InputSource& input, SaoRecord& record, MonthStore& store,
                       Console& console);

}  // namespace saotables
