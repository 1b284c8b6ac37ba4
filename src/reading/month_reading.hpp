// The month's records in file order, however they are read: record by record, small files
// prepared ahead by a pool of threads (reading/read_ahead_pool.hpp), large files in chunks on
// workers (reading/chunk_workers.hpp). Every record goes to one callback.
#pragma once

#include <cstddef>
#include <functional>

#include "core/run_error.hpp"
#include "input/input_source.hpp"
#include "input/month_inputs.hpp"
#include "reading/read_ahead_pool.hpp"
#include "reading/record_loop.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// What the reading does with an input beyond handing on its records, as the run chose.
struct InputHandling {
  ForeignFiles foreign = ForeignFiles::read_as_sao;
  // When set, an input that cannot be opened or whose reading fails (any error of opening or
  // reading it, not one the callback throws) is handed here, with its error, after the records
  // read from it before the failure; the reading goes on with the next input. When empty, the
  // error ends the reading, as a written file among the inputs (F6413) always does.
  std::function<void(std::size_t input, const RunError& error)> left_out;
  // When set, told of a file that ends inside a record: the input, and the line where that
  // record begins. Its complete records have been handed on.
  std::function<void(std::size_t input, long line)> cut;
  // When set, run before each block the reading reads of the inputs, on the reading's thread
  // (input/input_source.hpp); what it throws ends the reading.
  std::function<void()> before_block;
};

// Hands every record of the source to `take`, read record by record; returns when the input
// is at its end.
void read_records(InputSource& input, SaoRecord& record, const RecordCallback& take);

// Reads the inputs in turn as one stream of records, each file from its first line to its
// end: the end of a file ends its records (one cut short there is left out) and the next file
// starts afresh; the record's carried values go on from file to file. The files are read
// through one buffer; threads prepare the next ones ahead of the reading into the slots of
// `pool`, their records read ahead where they could be, and the reader opens or reads an
// input itself where the threads left it, or where no thread can be started. Errors (of
// opening, of reading, and any the callback throws) end the reading where they happen, unless
// `handling` takes those of the inputs.
void read_month_records(MonthInputs& inputs, const GuardedOutput& output, SaoRecord& record,
                        const RecordCallback& take, ReadAheadLimits pool = {},
                        const InputHandling& handling = {});

}  // namespace saotables
