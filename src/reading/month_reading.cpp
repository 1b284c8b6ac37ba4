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

void read_month_records(MonthInputs& inputs, const GuardedOutput& output, SaoRecord& record,
                        const RecordCallback& take, ReadAheadLimits pool) {
  if (input_count(inputs) == 0) return;
  // Input 0 is open already (its size taken anew: it may have been opened long before).
  refresh_input_size(inputs);
  InputSource source = make_file_source(-1, {}, false);
  restart_file_source(source, inputs.fd, input_path(inputs, 0), inputs.fd_size);
  ChunkedReading chunked;
  std::optional<ReadAheadPool> ahead_pool;
  if (input_count(inputs) > 1 && threads_pay(pool)) {
    try {
      ahead_pool.emplace(inputs, output, pool);
    } catch (const std::system_error&) {
      // No thread to be had: every input is opened in its turn here.
    } catch (const std::bad_alloc&) {
    }
  }
  for (std::size_t i = 0; i < input_count(inputs); ++i) {
    if (i > 0) {
      const OpenedAhead ahead = ahead_pool ? ahead_pool->take(i) : OpenedAhead{};
      if (!ahead.by_reader) {
        take_input_at(inputs, i, -1, ahead.size);
        // The records read ahead, then, from the first not read ahead on, the ordinary reader.
        restart_file_source(source, -1, inputs.path, ahead.size, ahead.bytes);
        if (ahead.rest > 0) {
          continue_plain_file(source, static_cast<long long>(ahead.rest), ahead.lines);
        }
        if (ahead.records.empty()) {
          // Nothing read ahead (gzip data, SAO-XML, a first record the thread left): the file
          // is the reader's, from where the source stands.
          if (!read_xml_file(source, record, take)) read_file_records(source, record, nullptr, take);
          continue;
        }
        ReadAheadBatch batch(ahead);
        read_file_records(source, record, &batch, take);
        continue;
      }
      open_input_at(inputs, i, output);
      restart_file_source(source, inputs.fd, inputs.path, inputs.fd_size);
    }
    if (read_xml_file(source, record, take)) continue;
    if (!read_file_in_chunks(source, record, take, chunked)) {
      read_file_records(source, record, nullptr, take);
    }
  }
}

}  // namespace saotables
