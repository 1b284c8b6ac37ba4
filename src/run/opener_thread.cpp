#include "run/opener_thread.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>
#include <system_error>
#include <utility>

#include "run/open_files.hpp"
#include "run/signals_held.hpp"
#include "sao/gzip_stream.hpp"

namespace saotables {

namespace {

// A file opened ahead: never blocking in open(2) (a name that has become a FIFO since the
// folder was listed), never taking a terminal as the controlling one.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
// Beyond a few, more threads only contend for the directory and the page cache.
constexpr std::size_t kMostThreads = 4;
constexpr std::uint32_t kClosed = UINT32_MAX;

// Waits until `value` has come to `wanted` at least (the values only grow).
void wait_until(const std::atomic<std::uint32_t>& value, std::uint32_t wanted) {
  for (std::uint32_t seen = value.load(); seen < wanted; seen = value.load()) value.wait(seen);
}

std::size_t cpus_to_run_on() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  return ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
}

// The pool as given, with room for at least one file, and no more threads (each with one file
// open at a time) than a sixteenth of the process's limit of open files allows.
ReadAheadPool usable_pool(ReadAheadPool pool) {
  pool.files = std::clamp<std::size_t>(pool.files, 1, kClosed / 4);
  pool.bytes = std::max<std::size_t>(pool.bytes, 1);
  std::size_t open_files = std::max<std::size_t>(pool.open_files, 1);
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    open_files = std::min<std::size_t>(open_files, std::max<rlim_t>(limit.rlim_cur / 16, 1));
  }
  pool.open_files = open_files;
  if (pool.threads == 0) {
    // The reader keeps a cpu to itself where there are several.
    pool.threads = std::clamp<std::size_t>(cpus_to_run_on() - 1, 1, kMostThreads);
  }
  pool.threads = std::min(pool.threads, pool.open_files);
  return pool;
}

}  // namespace

OpenerThread::OpenerThread(const MonthInputs& inputs, const GuardedOutput& output,
                           ReadAheadPool pool)
    : inputs_(inputs),
      output_(output),
      pool_(usable_pool(pool)),
      largest_read_(std::max<std::size_t>(pool_.bytes / pool_.files, 1)),
      slot_bytes_(std::max(largest_read_, kSmallestInputBuffer)),
      slots_(std::make_unique<Slot[]>(pool_.files)),
      batch_(std::max<std::size_t>(pool_.files / 4, 1)) {
  for (std::size_t i = 0; i < pool_.files; ++i) {
    Slot& slot = slots_[i];
    slot.free_for = static_cast<std::uint32_t>(i + 1);
    // Not zeroed: only the pages that files are read into take memory.
    slot.bytes.reset(new char[slot_bytes_]);
    slot.records.reset(new ChunkRecords);
  }
  const SignalsHeld held;
  try {
    for (std::size_t i = 0; i < pool_.threads; ++i) {
      threads_.emplace_back([this] { prepare_inputs(); });
    }
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the ones started prepare every input.
    if (threads_.empty()) throw;
  }
}

OpenerThread::~OpenerThread() { stop(); }

void OpenerThread::stop() noexcept {
  stopping_.store(true);
  for (std::size_t i = 0; i < pool_.files; ++i) {
    slots_[i].free_for.store(kClosed);
    slots_[i].free_for.notify_all();
  }
  for (std::thread& thread : threads_) thread.join();
}

OpenedAhead OpenerThread::take(std::size_t index) {
  if (taken_ > 0) {
    Slot& done = slot_of(taken_);
    done.free_for.store(static_cast<std::uint32_t>(taken_ + pool_.files));
    done.free_for.notify_all();
  }
  taken_ = index;
  Slot& slot = slot_of(index);
  const auto wanted = static_cast<std::uint32_t>(index);
  if (slot.ready.load() < wanted) {
    // Once it has to wait, the reader waits for several inputs, to be woken once for them.
    const std::size_t later = std::min(index + batch_ - 1, last_index());
    wait_until(slot_of(later).ready, static_cast<std::uint32_t>(later));
    wait_until(slot.ready, wanted);
  }
  return slot.ahead;
}

void OpenerThread::prepare_inputs() noexcept {
  OpenFolder folder;
  // Reads a slot's bytes in place: the slot's buffer is lent to it for the while.
  ChunkReader reader;
  reader.source.name = "chunk";
  reader.source.capacity = slot_bytes_;
  while (!stopping_.load()) {
    const std::size_t index = next_.fetch_add(1);
    if (index > last_index()) break;
    Slot& slot = slot_of(index);
    const auto wanted = static_cast<std::uint32_t>(index);
    if (slot.free_for.load() < wanted) {
      // Once it has to wait, a thread waits until the reader is done with several inputs.
      wait_until(slot_of(index + batch_ - 1).free_for,
                 static_cast<std::uint32_t>(index + batch_ - 1));
      wait_until(slot.free_for, wanted);
    }
    if (stopping_.load()) break;
    try {
      prepare(index, slot, reader, folder);
    } catch (...) {
      slot.ahead = OpenedAhead{};  // the reader opens it itself
    }
    slot.ready.store(wanted);
    slot.ready.notify_all();
  }
  if (folder.fd >= 0) ::close(folder.fd);
}

void OpenerThread::prepare(std::size_t index, Slot& slot, ChunkReader& reader,
                           OpenFolder& folder) const {
  slot.ahead = read_whole(index, folder, slot.bytes.get());
  const std::span<const char> bytes = slot.ahead.bytes;
  if (slot.ahead.by_reader || has_gzip_magic(bytes.data(), bytes.size())) return;
  // The whole file is one chunk, from its first byte: its records are taken exactly.
  struct Lent {
    std::unique_ptr<char[]>& from;
    std::unique_ptr<char[]>& to;
    Lent(std::unique_ptr<char[]>& a, std::unique_ptr<char[]>& b) : from(a), to(b) { to.swap(from); }
    ~Lent() { to.swap(from); }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
  };
  {
    const Lent lent(slot.bytes, reader.source.buffer);
    const auto size = static_cast<long long>(bytes.size());
    read_chunk(reader, 0, bytes.size(), 0, size, size, *slot.records);
  }
  long lines = 0;
  for (std::size_t i = 0; i < slot.records->count; ++i) lines += slot.records->records[i].lines;
  slot.ahead.records = slot.records.get();
  slot.ahead.lines = lines;
}

OpenedAhead OpenerThread::read_whole(std::size_t index, OpenFolder& folder,
                                     char* into) const noexcept {
  const MonthInputs::Entry& entry = inputs_.entries[index];
  const char* name = inputs_.names.c_str() + entry.name;
  int fd = -1;
  if (entry.folder == MonthInputs::kStandardInput) return {};
  if (entry.folder == MonthInputs::kNamedFile) {
    // A name given on its own may be a device or a FIFO, whose open does something.
    struct stat status {};
    if (::stat(name, &status) != 0 || !S_ISREG(status.st_mode)) return {};
    fd = ::open(name, kOpenFlags);
  } else {
    if (folder.index != entry.folder) {
      if (folder.fd >= 0) ::close(folder.fd);
      folder.index = MonthInputs::kNamedFile;
      const std::string& path = inputs_.folders[entry.folder];
      folder.fd = ::open(path.empty() ? "/" : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder.fd < 0) return {};
      folder.index = entry.folder;
    }
    fd = ::openat(folder.fd, name, kOpenFlags);
  }
  if (fd < 0) return {};
  struct stat status {};
  const bool usable = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                      !is_guarded(status, output_) &&
                      regular_file_size(status) <= static_cast<long long>(largest_read_);
  const long long size = usable ? regular_file_size(status) : 0;
  // The whole file: as many bytes as it had at the opening, or, when its size tells nothing,
  // up to its end, which must come within the slot.
  const std::size_t room = size > 0 ? static_cast<std::size_t>(size) : largest_read_;
  std::size_t got = 0;
  bool whole = usable;
  while (whole && got < room) {
    const ssize_t read = ::read(fd, into + got, room - got);
    if (read > 0) {
      got += static_cast<std::size_t>(read);
    } else if (read == 0) {
      break;
    } else if (errno != EINTR) {
      whole = false;  // read again by the reader, who meets the failure where it lies
    }
  }
  if (whole && size == 0 && got == room) whole = false;  // more than a slot holds, perhaps
  ::close(fd);
  if (!whole) return {};
  OpenedAhead ahead;
  ahead.by_reader = false;
  ahead.size = size;
  ahead.bytes = {into, got};
  return ahead;
}

}  // namespace saotables
