/*
 * Reads the inputs in order into the month store, with an opener thread reading ahead when there
 * are several inputs and threads pay. For each later input the loop files the records read ahead,
 * then leaves what remains to the chunked reader or, where that returns false, to the
 * record-by-record loop. One source and one record serve all the inputs in turn.
 */
#include "run/sounding_loop.hpp"

#include <new>
#include <optional>
#include <system_error>

#include "run/chunked_reading.hpp"
#include "run/opener_thread.hpp"
#include "run/sounding_notices.hpp"
#include "sao/chunk_records.hpp"
#include "sao/record_changes.hpp"
#include "sao/sao_reader.hpp"

namespace saotables {

namespace {

// Files the records of a file read ahead; returns whether they were all of its records.
bool file_records_read_ahead(const OpenedAhead& ahead, SaoRecord& record, MonthStore& store,
                             Console& console) {
  for (const ChunkRecord& found : ahead.records) {
    // An entry holds only changes, laid over the record as the entry before left it, so entries
    // must be taken in order with none skipped.
    lay_on_changes(ahead.changes + found.changes, record);
    file_and_report(record, store, console);
  }
  return ahead.whole;
}

}  // namespace

void run_sounding_loop(InputSource& input, SaoRecord& record, MonthStore& store,
                       Console& console) {
  while (!SaoReader(input, record, KeptValues::used_groups)) {
    file_and_report(record, store, console);
  }
}

void read_month(MonthInputs& inputs, const GuardedOutput& output, SaoRecord& record,
                MonthStore& store, Console& console, ReadAheadPool pool) {
  if (input_count(inputs) == 0) return;
  InputSource source = make_file_source(inputs.fd, input_path(inputs, 0), false);
  refresh_input_size(inputs);
  source.file_size = inputs.fd_size;
  ChunkedReading chunked;
  std::optional<OpenerThread> opener;
  if (input_count(inputs) > 1 && threads_pay(pool)) {
    try {
      opener.emplace(inputs, output, pool);
    } catch (const std::system_error&) {
      // No thread to be had: every input is opened in its turn here.
    } catch (const std::bad_alloc&) {
    }
  }
  for (std::size_t i = 0; i < input_count(inputs); ++i) {
    if (i > 0) {
      const OpenedAhead ahead = opener ? opener->take(i) : OpenedAhead{};
      if (ahead.by_reader) {
        open_input_at(inputs, i, output);
        restart_file_source(source, inputs.fd, inputs.path, inputs.fd_size);
      } else {
        take_input_at(inputs, i, -1, ahead.size);
        if (file_records_read_ahead(ahead, record, store, console)) continue;
        // From the first record not read ahead on, by the ordinary reader.
        restart_file_source(source, -1, inputs.path, ahead.size, ahead.bytes);
        // The source now begins partway through the input: line numbers go on from the lines
        // already taken, and bytes from the middle must not be tested for compression as a file's
        // start would be.
        if (ahead.rest > 0) {
          source.line_number = ahead.lines;
          source.detect_compression = false;
        }
      }
    }
    if (!read_file_in_chunks(source, record, store, console, chunked)) {
      run_sounding_loop(source, record, store, console);
    }
  }
}

}  // namespace saotables
