// Fuzz target 9: a file read in chunks on worker threads against the same file read record by
// record. The first two bytes choose the chunk size, the reach and the workers; the rest is the
// file. The month store, the run's record, the console and the error must be the same.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "core/month_store.hpp"
#include "core/run_error.hpp"
#include "fuzz_targets.hpp"
#include "input/input_source.hpp"
#include "reading/chunk_workers.hpp"
#include "reading/month_reading.hpp"
#include "report/console.hpp"
#include "run/sounding_notices.hpp"
#include "sao/sao_record.hpp"
#include "sao/sao_xml_reader.hpp"
#include "scratch_files.hpp"

namespace saotables::fuzz {

namespace {

// A store and a record for each way, made once: a month store is over 2 MB.
struct Reading {
  std::unique_ptr<MonthStore> store = std::make_unique<MonthStore>();
  std::unique_ptr<SaoRecord> record = std::make_unique<SaoRecord>();
  std::string console;
  std::optional<RunError> error;
};

std::string file_bytes(int fd) {
  std::string bytes;
  char block[4096];
  ssize_t got = 0;
  for (off_t at = 0; (got = ::pread(fd, block, sizeof block, at)) > 0; at += got) {
    bytes.append(block, static_cast<std::size_t>(got));
  }
  return bytes;
}

void read_file(std::string_view bytes, const ChunkPlan* plan, Reading& reading) {
  initialise(*reading.store);
  *reading.record = SaoRecord{};
  reading.error.reset();
  const MemoryFile file(bytes);
  const MemoryFile notices("");
  InputSource source = make_file_source(-1, {});
  restart_file_source(source, file.fd, "FUZZ.SAO", static_cast<long long>(bytes.size()));
  Console console;
  console.fd = notices.fd;
  MonthStore& store = *reading.store;
  const auto take = [&](const SaoRecord& record) { file_and_report(record, store, console); };
  try {
    if (plan == nullptr) {
      read_records(source, *reading.record, take);
    } else if (!read_file_in_chunks(source, *reading.record, take, *plan)) {
      std::abort();  // every file of a byte or more is taken with least_file_bytes 1
    }
  } catch (const RunError& error) {
    reading.error = error;
  }
  reading.console = file_bytes(notices.fd);
}

bool same_error(const std::optional<RunError>& a, const std::optional<RunError>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->number == b->number && a->operation == b->operation && a->file == b->file &&
                a->location == b->location && a->message == b->message);
}

}  // namespace

int chunked_reading(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  ChunkPlan plan;
  plan.chunk_bytes = 64 + std::size_t{data[0]} * 16;
  plan.reach_bytes = std::size_t{data[1]} % 64 * 64;
  // The whole reach, or a half, a third or a quarter of it: a worker's first chunk of the file
  // then reads less beyond it, and again with all the reach where its last record runs past.
  plan.first_reach_bytes = plan.reach_bytes / (1 + data[0] % 4);
  plan.workers = 1 + data[1] / 0x40 % 3;
  plan.least_file_bytes = 1;
  const std::string_view bytes = as_text(data + 2, size - 2);
  if (starts_as_xml(bytes) == true) return 0;  // SAO-XML is never read in chunks
  static Reading serial;
  static Reading chunked;
  read_file(bytes, nullptr, serial);
  read_file(bytes, &plan, chunked);
  if (!same_error(serial.error, chunked.error) || serial.console != chunked.console ||
      std::memcmp(serial.store.get(), chunked.store.get(), sizeof(MonthStore)) != 0 ||
      std::memcmp(serial.record.get(), chunked.record.get(), sizeof(SaoRecord)) != 0) {
    std::abort();
  }
  return 0;
}

}  // namespace saotables::fuzz
