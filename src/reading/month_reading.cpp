#include "reading/month_reading.hpp"

#include <new>
#include <optional>
#include <system_error>

#include "reading/chunk_workers.hpp"

namespace saotables {

namespace {

// The records a thread read ahead of a file, as the one batch of that file.
class ReadAheadBatch final : public RecordBatches {
 public:
  explicit ReadAheadBatch(const OpenedAhead& ahead) : ahead_(ahead) {}

  bool next(RecordBatch& batch) override {
    if (given_) return false;
    given_ = true;
    batch.records = ahead_.records;
    batch.changes = ahead_.changes;
    batch.end = static_cast<long long>(ahead_.rest);
    return true;
  }

 private:
  const OpenedAhead& ahead_;
  bool given_ = false;
};

}  // namespace

void read_records(InputSource& input, SaoRecord& record, const RecordCallback& take) {
  if (!read_xml_file(input, record, take)) read_file_records(input, record, nullptr, take);
}

namespace {

// The reading of the inputs, one at a time, through one source.
struct InputReading {
  MonthInputs& inputs;
  const GuardedOutput& output;
  SaoRecord& record;
  const RecordCallback& take;
  const InputHandling& handling;
  InputSource source = make_file_source(-1, {});
  ChunkedReading chunked;
  std::optional<ReadAheadPool> ahead_pool;
};

// Reads the open input from where the source stands; returns the line where a record cut
// short by its end begins, or 0.
long read_open_input(InputReading& reading) {
  long cut = 0;
  if (read_xml_file(reading.source, reading.record, reading.take, reading.handling.foreign,
                    &cut)) {
    return cut;
  }
  if (read_file_in_chunks(reading.source, reading.record, reading.take, reading.chunked, &cut)) {
    return cut;
  }
  return read_file_records(reading.source, reading.record, nullptr, reading.take);
}

// Reads input i, as the threads prepared it or opened here (input 0 is open already, unless
// its opening failed); returns as read_open_input.
long read_input(InputReading& reading, std::size_t i) {
  MonthInputs& inputs = reading.inputs;
  InputSource& source = reading.source;
  if (i == 0) {
    if (inputs.fd < 0) open_input_at(inputs, 0, reading.output);
    restart_file_source(source, inputs.fd, input_path(inputs, 0), inputs.fd_size);
    return read_open_input(reading);
  }
  const OpenedAhead ahead = reading.ahead_pool ? reading.ahead_pool->take(i) : OpenedAhead{};
  if (ahead.by_reader) {
    open_input_at(inputs, i, reading.output);
    restart_file_source(source, inputs.fd, inputs.path, inputs.fd_size);
    return read_open_input(reading);
  }
  take_input_at(inputs, i, -1, ahead.size);
  // The records read ahead, then, from the first not read ahead on, the ordinary reader.
  restart_file_source(source, -1, inputs.path, ahead.size, ahead.bytes);
  if (ahead.rest > 0) {
    continue_plain_file(source, static_cast<long long>(ahead.rest), ahead.lines);
  }
  if (ahead.records.empty()) {
    // Nothing read ahead (gzip data, SAO-XML, a first record the thread left): the file is
    // the reader's, from where the source stands.
    long cut = 0;
    if (read_xml_file(source, reading.record, reading.take, reading.handling.foreign, &cut)) {
      return cut;
    }
    return read_file_records(source, reading.record, nullptr, reading.take);
  }
  ReadAheadBatch batch(ahead);
  return read_file_records(source, reading.record, &batch, reading.take);
}

void start_pool(InputReading& reading, ReadAheadLimits pool) {
  if (input_count(reading.inputs) < 2 || !threads_pay(pool)) return;
  try {
    reading.ahead_pool.emplace(reading.inputs, reading.output, pool);
  } catch (const std::system_error&) {
    // No thread to be had: every input is opened in its turn here.
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

void read_month_records(MonthInputs& inputs, const GuardedOutput& output, SaoRecord& record,
                        const RecordCallback& take, ReadAheadLimits pool,
                        const InputHandling& handling) {
  if (input_count(inputs) == 0) return;
  // Input 0 is open already (its size taken anew: it may have been opened long before).
  if (inputs.fd >= 0) refresh_input_size(inputs);
  // Where inputs are left out, an error the callback throws still ends the reading.
  bool taking = false;
  const RecordCallback guarded = [&](const SaoRecord& read) {
    taking = true;
    take(read);
    taking = false;
  };
  const RecordCallback& taken = handling.left_out ? guarded : take;
  InputReading reading{inputs, output, record, taken, handling, make_file_source(-1, {}),
                       {}, std::nullopt};
  if (handling.before_block) check_before_each_block(reading.source, handling.before_block);
  start_pool(reading, pool);
  for (std::size_t i = 0; i < input_count(inputs); ++i) {
    long cut = 0;
    if (!handling.left_out) {
      cut = read_input(reading, i);
    } else {
      try {
        cut = read_input(reading, i);
      } catch (const RunError& error) {
        // A file the run writes among the inputs is no damaged input: the run stops.
        if (taking || error.number == kErrorFileAlreadyOpen) throw;
        handling.left_out(i, error);
        continue;
      }
    }
    if (cut > 0 && handling.cut) handling.cut(i, cut);
  }
}

}  // namespace saotables
