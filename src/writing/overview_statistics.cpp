/*
 * Keeps month records in one unnamed temporary file laid out as an array of equal slots. keep
 * writes a record at its slot's offset and returns the slot, which read needs to fetch it again.
 * Both rely on the descriptor that open makes once, and each failure leaves as a RunError.
 */
#include "writing/overview_statistics.hpp"

#include <unistd.h>

#include <cerrno>
#include <span>
#include <string>
#include <type_traits>

#include "core/run_error.hpp"
#include "core/system_errors.hpp"
#include "core/temporary_file.hpp"

namespace saotables {

namespace {

// Records go to disk and back as raw bytes, which needs a trivially copyable type.
static_assert(std::is_trivially_copyable_v<MonthStatistics>);

// The report names the folder, so that a full or missing $TMPDIR is seen for what it is.
[[noreturn]] void fail(int number, std::string_view operation, std::string_view more = "") {
  const std::string name = "the archive's statistics kept in " + temporary_folder();
  RunError error = make_error(number, operation, name, name);
  error.message += more;
  throw error;
}

std::uint64_t offset_of(std::uint32_t slot) {
  return static_cast<std::uint64_t>(slot) * sizeof(MonthStatistics);
}

}  // namespace

StatisticsOnDisk::~StatisticsOnDisk() {
  if (fd_ >= 0) ::close(fd_);
}

void StatisticsOnDisk::open() {
  if (fd_ >= 0) return;
  fd_ = open_unnamed_temporary(".saotables-statistics-");
  if (fd_ < 0 && errno == ENOTDIR) fail(open_error_number(errno), "OPEN", ": not a folder");
  if (fd_ < 0) fail(open_error_number(errno), "OPEN");
}

std::uint32_t StatisticsOnDisk::keep(const MonthStatistics& statistics, std::uint32_t slot) {
  open();
  // Only kNewSlot advances the counter, giving 0, then 1; a slot passed back in is overwritten in
  // place.
  if (slot == kNewSlot) slot = slots_++;
  const auto* bytes = reinterpret_cast<const char*>(&statistics);
  const int error = write_all_at(fd_, std::span<const char>(bytes, sizeof statistics), offset_of(slot));
  if (error != 0) fail(write_error_number(error), "WRITE");
  return slot;
}

void StatisticsOnDisk::read(std::uint32_t slot, MonthStatistics& statistics) const {
  auto* bytes = reinterpret_cast<char*>(&statistics);
  // A record that cannot be read whole is an error, so a caller never goes on with half-filled
  // statistics.
  if (!read_all_at(fd_, std::span<char>(bytes, sizeof statistics), offset_of(slot))) {
    fail(kErrorNotOpenForReading, "READ");
  }
}

}  // namespace saotables
