// Fuzz target 2: the record reader on raw bytes, both layouts as the records announce them.
#include <memory>

#include "core/run_error.hpp"
#include "fuzz_targets.hpp"
#include "input/input_source.hpp"
#include "sao/sao_reader.hpp"
#include "sao/sao_record.hpp"
#include "scratch_files.hpp"

namespace saotables::fuzz {

namespace {

// Records until the end of the input or the first reported failure. Every record takes at
// least one line, so the bytes bound the records.
void read_records(InputSource& source, std::size_t size) {
  auto record = std::make_unique<SaoRecord>();
  try {
    for (std::size_t records = 0; records <= size; ++records) {
      if (read_sao_record(source, *record) == ReadResult::end_of_file) break;
    }
  } catch (const RunError&) {
    // a reported failure ends the input correctly
  }
}

}  // namespace

int record_reader(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes = as_text(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    InputSource source = make_memory_source(bytes, "FUZZ.SAO");
    read_records(source, size);
  } else {
    // Through read(2) and the smallest buffer: lines longer than it, refills mid-record.
    const MemoryFile file(bytes);
    InputSource source = make_file_source(file.fd, "FUZZ.SAO", false, kSmallestInputBuffer);
    read_records(source, size);
  }
  return 0;
}

}  // namespace saotables::fuzz
