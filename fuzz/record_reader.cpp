// Fuzz target 2: the record reader on raw bytes, both layouts as the records announce them;
// and the runs of records that announce no group, read at once, against the same records read
// one by one: the same records, the same end, the same failure.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/run_error.hpp"
#include "fuzz_targets.hpp"
#include "input/input_source.hpp"
#include "sao/sao_reader.hpp"
#include "sao/sao_record.hpp"
#include "scratch_files.hpp"

namespace saotables::fuzz {

namespace {

// What a record read leaves that the tables use, with the line it ends on.
struct RecordTrace {
  std::string bytes;
  long line = 0;
  bool operator==(const RecordTrace&) const = default;
};

RecordTrace trace_of(const SaoRecord& record, long line) {
  RecordTrace trace;
  const auto add = [&trace](const auto& part) {
    trace.bytes.append(reinterpret_cast<const char*>(&part), sizeof part);
  };
  add(record.index);
  add(record.layout);
  add(record.constants);
  add(record.time_stamp);
  add(record.preface);
  add(record.characteristics);
  add(record.edit_flags);
  add(record.descriptive_letters);
  trace.line = line;
  return trace;
}

struct Reading {
  std::vector<RecordTrace> records;
  std::optional<RunError> failure;
};

// Records until the end of the input or the first reported failure; with runs_at_once, a run
// of records that announce no group is read at once before each record. Every record takes
// at least one line, so the bytes bound the records.
Reading read_records(InputSource& source, std::size_t size, bool runs_at_once) {
  Reading reading;
  auto record = std::make_unique<SaoRecord>();
  try {
    while (reading.records.size() <= size) {
      if (runs_at_once) {
        const std::size_t empty = read_empty_records(source, *record);
        for (std::size_t i = 0; i < empty; ++i) {
          // Each record of the run ends two lines after the one before.
          const long line = source.line_number() - 2 * static_cast<long>(empty - 1 - i);
          reading.records.push_back(trace_of(*record, line));
        }
      }
      if (read_sao_record(source, *record) == ReadResult::end_of_file) break;
      reading.records.push_back(trace_of(*record, source.line_number()));
    }
  } catch (const RunError& error) {
    reading.failure = error;  // a reported failure ends the input correctly
  }
  return reading;
}

bool same_failure(const std::optional<RunError>& a, const std::optional<RunError>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->number == b->number && a->location == b->location &&
                a->message == b->message);
}

}  // namespace

int record_reader(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = as_text(data + 1, size - 1);
  Reading readings[2];
  for (const bool runs_at_once : {false, true}) {
    if (data[0] % 2 == 0) {
      InputSource source = make_memory_source(bytes, "FUZZ.SAO");
      readings[runs_at_once] = read_records(source, size, runs_at_once);
    } else {
      // Through read(2) and the smallest buffer: lines longer than it, refills mid-record.
      const MemoryFile file(bytes);
      InputSource source =
          make_file_source(file.fd, "FUZZ.SAO", SourceKind::data, kSmallestInputBuffer);
      readings[runs_at_once] = read_records(source, size, runs_at_once);
    }
  }
  if (readings[0].records != readings[1].records ||
      !same_failure(readings[0].failure, readings[1].failure)) {
    std::abort();  // a broken agreement
  }
  return 0;
}

}  // namespace saotables::fuzz
