#include "reading/record_loop.hpp"

#include "sao/record_changes.hpp"
#include "sao/sao_reader.hpp"

namespace saotables {

namespace {

// The source at byte `next` of its file, as line line + 1.
void place_source(InputSource& source, long long next, long line) {
  if (source_offset(source) != next || source.line_number() != line) {
    reposition_file_source(source, next, line);
  }
}

}  // namespace

void read_file_records(InputSource& source, SaoRecord& record, RecordBatches* batches,
                       const RecordCallback& take) {
  // Where the next record begins, and the lines before it.
  long long next = batches != nullptr ? 0 : source_offset(source);
  long line = batches != nullptr ? 0 : source.line_number();
  RecordBatch batch;
  while (batches != nullptr && batches->next(batch)) {
    std::size_t i = 0;
    while (next < batch.end) {
      while (i < batch.records.size() && batch.records[i].start < next) ++i;
      if (i < batch.records.size() && batch.records[i].start == next) {
        const ChunkRecord& found = batch.records[i++];
        lay_on_changes(batch.changes + found.changes, record);
        next += found.bytes;
        line += static_cast<long>(found.lines);
      } else {
        place_source(source, next, line);
        if (read_sao_record(source, record, KeptValues::used_groups) == ReadResult::end_of_file) {
          return;
        }
        next = source_offset(source);
        line = source.line_number();
      }
      take(record);
    }
  }
  place_source(source, next, line);
  while (read_sao_record(source, record, KeptValues::used_groups) == ReadResult::complete) {
    take(record);
  }
}

}  // namespace saotables
