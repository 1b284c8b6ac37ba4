// Reads the input record by record and files every sounding of the tabulated month.
#pragma once

#include "core/month_store.hpp"
#include "report/console.hpp"
#include "run/month_inputs.hpp"
#include "run/opener_thread.hpp"
#include "sao/input_source.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// Returns when the input is at its end. The tabulated month is the month and year of the first
// sounding with a usable time stamp; soundings of other months give a console notice.
void run_sounding_loop(InputSource& input, SaoRecord& record, MonthStore& store,
                       Console& console);

// Reads the inputs in turn as one stream of records, each file from its first line to its
// end: the end of a file ends its records (one cut short there is left out) and the next file
// starts afresh; the month, the record's carried values and the notices go on from file to
// file. The files are read through one buffer; threads prepare the next ones ahead of the
// reading (run/opener_thread.hpp) into the slots of `pool`, their records read ahead where
// they could be, and the reader opens or reads an input itself where the threads left it, or
// where no thread can be started.
void read_month(MonthInputs& inputs, const GuardedOutput& output, SaoRecord& record,
                MonthStore& store, Console& console, ReadAheadPool pool = {});

}  // namespace saotables
