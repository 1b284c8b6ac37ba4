#include "core/left_out_spool.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/run_error.hpp"
#include "core/system_errors.hpp"
#include "core/temporary_file.hpp"

namespace saotables {

namespace {

// How an input is kept: this head, then the file's name, the report's text and the months.
struct KeptHead {
  std::uint32_t size = 0;  // of the whole input as kept, head included
  std::uint32_t file_size = 0;
  std::uint32_t report_size = 0;
  std::uint32_t month_count = 0;
  std::int64_t line = 0;
  std::int64_t column = 0;
  std::int32_t number = 0;
};

constexpr std::size_t kBlock = std::size_t{64} << 10;

// The report names the folder, so that a full or missing $TMPDIR is seen for what it is.
[[noreturn]] void fail(int number, std::string_view operation) {
  const std::string name = "inputs left out, put aside in " + temporary_folder();
  throw make_error(number, operation, name, name);
}

int make_spool_file() {
  const int fd = open_unnamed_temporary(".saotables-left-out-");
  if (fd < 0) fail(open_error_number(errno), "OPEN");
  return fd;
}

void append(std::string& bytes, const void* data, std::size_t size) {
  bytes.append(static_cast<const char*>(data), size);
}

std::string kept_form(const LeftOutInput& input, std::span<const LeftOutMonth> months) {
  KeptHead head;
  head.file_size = static_cast<std::uint32_t>(input.file.size());
  head.report_size = static_cast<std::uint32_t>(input.report.size());
  head.month_count = static_cast<std::uint32_t>(months.size());
  head.line = input.line;
  head.column = input.column;
  head.number = input.number;
  head.size = static_cast<std::uint32_t>(sizeof head + input.file.size() + input.report.size() +
                                         months.size() * sizeof(LeftOutMonth));
  std::string bytes;
  bytes.reserve(head.size);
  append(bytes, &head, sizeof head);
  bytes += input.file;
  bytes += input.report;
  if (!months.empty()) append(bytes, months.data(), months.size() * sizeof(LeftOutMonth));
  return bytes;
}

void write_at(int fd, std::string_view bytes, std::uint64_t offset) {
  const int error = write_all_at(fd, bytes, offset);
  if (error != 0) fail(write_error_number(error), "WRITE");
}

// The file read forward a block at a time, between two offsets.
struct SpoolReader {
  int fd;
  std::uint64_t offset;  // of the first byte not yet in the buffer
  std::uint64_t end;
  std::vector<char> buffer = std::vector<char>(kBlock);
  std::size_t at = 0;      // the next byte in the buffer
  std::size_t filled = 0;  // the bytes in the buffer

  // Whether `size` bytes from `at` are in the buffer, reading more where they are not.
  bool hold(std::size_t size) {
    if (filled - at >= size) return true;
    std::memmove(buffer.data(), buffer.data() + at, filled - at);
    filled -= at;
    at = 0;
    if (buffer.size() < size) buffer.resize(size);
    if (filled < size && offset < end) {
      const std::size_t wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size() - filled, end - offset));
      if (!read_all_at(fd, {buffer.data() + filled, wanted}, offset)) {
        fail(kErrorNotOpenForReading, "READ");
      }
      filled += wanted;
      offset += wanted;
    }
    return filled - at >= size;
  }
};

// The month a kept month is listed with: that of the station its soundings without a code
// joined, where they did. Called with the spool's mutex held.
LeftOutMonth listed_month(const LeftOutSpool& spool, LeftOutMonth month) {
  if (!month.station.empty() || spool.joined.empty()) return month;
  const auto joined = spool.joined.find(month.month);
  if (joined != spool.joined.end()) month.station = joined->second;
  return month;
}

bool of_list(const LeftOutRows& rows, const LeftOutMonth& month) {
  return rows.of == LeftOutRows::Of::month ? month == rows.month
                                           : month.station == rows.month.station;
}

bool holds(const LeftOutRows& rows, const char* months, std::uint32_t count) {
  if (rows.of == LeftOutRows::Of::run) return true;
  const std::lock_guard<std::mutex> lock(rows.spool->mutex);
  for (std::uint32_t i = 0; i < count; ++i) {
    LeftOutMonth month;
    std::memcpy(&month, months + i * sizeof month, sizeof month);
    if (of_list(rows, listed_month(*rows.spool, month))) return true;
  }
  return false;
}

// Where the list's inputs are in the file: [first, end).
std::pair<std::uint64_t, std::uint64_t> extent(const LeftOutRows& rows) {
  const LeftOutSpool& spool = *rows.spool;
  const std::lock_guard<std::mutex> lock(spool.mutex);
  if (rows.of == LeftOutRows::Of::run) return {0, spool.size};
  std::pair<std::uint64_t, std::uint64_t> found{spool.size, 0};
  for (const auto& [month, where] : spool.months) {
    if (!of_list(rows, listed_month(spool, month))) continue;
    found.first = std::min(found.first, where.first);
    found.second = std::max(found.second, where.second);
  }
  return found;
}

}  // namespace

LeftOutSpool::~LeftOutSpool() {
  if (fd >= 0) ::close(fd);
}

void keep_left_out(LeftOutSpool& spool, const LeftOutInput& input,
                   std::span<const LeftOutMonth> months) {
  const std::string bytes = kept_form(input, months);
  const std::lock_guard<std::mutex> lock(spool.mutex);
  if (spool.fd < 0) spool.fd = make_spool_file();
  write_at(spool.fd, bytes, spool.size);
  const std::uint64_t first = spool.size;
  spool.size += bytes.size();
  ++spool.count;
  for (const LeftOutMonth& month : months) {
    const auto [where, made] = spool.months.try_emplace(month, first, spool.size);
    if (!made) where->second.second = spool.size;
  }
}

void visit_left_out(const LeftOutRows& rows,
                    const std::function<void(const LeftOutInput&)>& take) {
  if (rows.spool == nullptr) return;
  const auto [first, end] = extent(rows);
  if (first >= end) return;
  SpoolReader reader{rows.spool->fd, first, end};
  LeftOutInput input;
  while (reader.hold(sizeof(KeptHead))) {
    KeptHead head;
    std::memcpy(&head, reader.buffer.data() + reader.at, sizeof head);
    if (head.size < sizeof head || !reader.hold(head.size)) fail(kErrorNotOpenForReading, "READ");
    const char* bytes = reader.buffer.data() + reader.at + sizeof head;
    const char* months = bytes + head.file_size + head.report_size;
    if (holds(rows, months, head.month_count)) {
      input.file.assign(bytes, head.file_size);
      input.report.assign(bytes + head.file_size, head.report_size);
      input.line = static_cast<long>(head.line);
      input.column = static_cast<long>(head.column);
      input.number = head.number;
      take(input);
    }
    reader.at += head.size;
  }
}

std::uint64_t left_out_end(const LeftOutRows& rows) {
  if (rows.spool == nullptr) return 0;
  return extent(rows).second;
}

LeftOutInputs first_left_out(const LeftOutRows& rows) {
  LeftOutInputs inputs;
  visit_left_out(rows, [&inputs](const LeftOutInput& input) { add_left_out(inputs, input); });
  return inputs;
}

void start_keeping(LeftOutKeeping& keeping) {
  if (!keeping.spool) keeping.spool = std::make_unique<LeftOutSpool>();
}

void note_filed(LeftOutKeeping& keeping, std::size_t input, const LeftOutMonth& month) {
  if (!keeping.spool) return;
  if (input != keeping.months_input) {
    keeping.months_input = input;
    keeping.months.clear();
  }
  if (std::find(keeping.months.begin(), keeping.months.end(), month) == keeping.months.end()) {
    keeping.months.push_back(month);
  }
}

void keep_left_out(LeftOutKeeping& keeping, std::size_t input, const LeftOutInput& left_out) {
  if (!keeping.spool) return;
  const bool filed = input == keeping.months_input;
  keep_left_out(*keeping.spool, left_out,
                filed ? std::span<const LeftOutMonth>(keeping.months)
                      : std::span<const LeftOutMonth>());
}

void join_left_out(LeftOutSpool& spool, YearMonth month, const StationCode& station) {
  const std::lock_guard<std::mutex> lock(spool.mutex);
  spool.joined.insert_or_assign(month, station);
}

void join_left_out(LeftOutKeeping& keeping, YearMonth month, const StationCode& station) {
  if (keeping.spool) join_left_out(*keeping.spool, month, station);
}

LeftOutRows run_left_out(const LeftOutKeeping& keeping) {
  return {keeping.spool.get(), LeftOutRows::Of::run, {}};
}

}  // namespace saotables
