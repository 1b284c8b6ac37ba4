#include "reading/read_ahead_pool.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/worker_threads.hpp"
#include "input/gzip_stream.hpp"
#include "input/input_files.hpp"
#include "sao/sao_xml_reader.hpp"

namespace saotables {

namespace {

// A file opened ahead: never blocking in open(2) (a name that has become a FIFO since the
// folder was listed), never taking a terminal as the controlling one.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
// Beyond these, more threads only contend in the kernel (the page cache, the folder's entry).
constexpr std::size_t kMostThreads = 10;
constexpr std::uint32_t kClosed = UINT32_MAX;
constexpr std::size_t kPage = 4096;

// The pool as given, with room for at least one file, and no more threads (each with one file
// open at a time) than a sixteenth of the process's limit of open files allows.
ReadAheadLimits usable_pool(ReadAheadLimits pool) {
  pool.files = std::clamp<std::size_t>(pool.files, 1, kClosed / 4);
  pool.bytes = std::max<std::size_t>(pool.bytes, 1);
  std::size_t open_files = std::max<std::size_t>(pool.open_files, 1);
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    open_files = std::min<std::size_t>(open_files, std::max<rlim_t>(limit.rlim_cur / 16, 1));
  }
  pool.open_files = open_files;
  if (pool.threads == 0) {
    // The reader mostly lays on what they read and sleeps: one for each cpu, up to a few.
    pool.threads = std::clamp<std::size_t>(static_cast<std::size_t>(cpus_to_run_on()), 1,
                                           kMostThreads);
  }
  pool.threads = std::min(pool.threads, pool.open_files);
  return pool;
}

}  // namespace

bool threads_pay(const ReadAheadLimits& pool) {
  return pool.threads != 0 || cpus_to_run_on() > 1;
}

ReadAheadPool::ReadAheadPool(const MonthInputs& inputs, const GuardedOutput& output,
                           ReadAheadLimits pool)
    : inputs_(inputs),
      output_(output),
      pool_(usable_pool(pool)),
      largest_read_(std::max<std::size_t>(pool_.bytes / pool_.files, 1)),
      slot_bytes_(std::max(largest_read_, kSmallestInputBuffer)),
      stride_((kKeptChangeBytes + largest_read_ + kPage - 1) / kPage * kPage),
      slots_(std::make_unique<Slot[]>(pool_.files)),
      // Not zeroed: only the pages that are written take memory.
      pages_(new char[pool_.files * stride_]),
      batch_(std::max<std::size_t>(pool_.files / 4, 1)) {
  for (std::size_t i = 0; i < pool_.files; ++i) {
    slots_[i].records.reset(new ChunkRecord[kKeptRecords]);
  }
  readings_.resize(pool_.threads);
  for (Reading& reading : readings_) {
    reading.reader = make_chunk_reader(slot_bytes_);
    reading.found.reset(new ChunkRecords);
  }
  reader_reading_.reader = make_chunk_reader(slot_bytes_);
  reader_reading_.found.reset(new ChunkRecords);
  // Fewer threads than asked for, where no more can be had: the ones started prepare every
  // input.
  const std::size_t started = start_threads(threads_, readings_.size(), [this](std::size_t i) {
    return [this, &reading = readings_[i]] { prepare_inputs(reading); };
  });
  if (started == 0) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "no thread to prepare the inputs");
  }
}

ReadAheadPool::~ReadAheadPool() { stop(); }

void ReadAheadPool::stop() noexcept {
  stopping_.store(true);
  released_.store(kClosed);
  released_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  if (reader_folder_.fd >= 0) ::close(reader_folder_.fd);
}

// The waits. A side that has to wait says what it waits for, then looks again, then sleeps;
// the other side, having moved on, looks whether it is waited for and only then wakes it. The
// looks are in one order for all (seq_cst), so one of the two sees the other.

void ReadAheadPool::release(std::size_t index) {
  const auto done = static_cast<std::uint32_t>(index);
  released_.store(done);
  if (done >= wake_at_.load() && wake_at_.exchange(kClosed) != kClosed) released_.notify_all();
}

void ReadAheadPool::wait_for_slot(std::size_t index) {
  // The slot of input `index` is free once input index - files is released. Once it has to
  // wait, a thread waits until the reader is done with a few more, to be woken once for them.
  const std::size_t free_at = index > pool_.files ? index - pool_.files : 0;
  if (released_.load() >= free_at) return;
  // (The same for all the threads that wait at once, in steps of a batch.)
  const std::size_t step = (free_at + batch_ - 1) / batch_ * batch_;
  const auto wanted = static_cast<std::uint32_t>(std::min(step, index - 1));
  for (std::uint32_t seen = released_.load(); seen < free_at; seen = released_.load()) {
    std::uint32_t wake_at = wake_at_.load();
    while (wanted < wake_at && !wake_at_.compare_exchange_weak(wake_at, wanted)) {
    }
    seen = released_.load();
    if (seen >= free_at) break;
    released_.wait(seen);
  }
}

void ReadAheadPool::wait_until_ready(Slot& slot, std::size_t index) {
  const auto wanted = static_cast<std::uint32_t>(index);
  if (slot.ready.load() == wanted) return;
  // Threads waiting for more slots to be free than there are now are woken, to see whether
  // theirs is: one of them may prepare what the reader waits for.
  wake_at_.store(kClosed);
  released_.notify_all();
  reader_waits_for_.store(wanted);
  for (std::uint32_t seen = slot.ready.load(); seen != wanted; seen = slot.ready.load()) {
    slot.ready.wait(seen);
  }
  reader_waits_for_.store(0);
}

void ReadAheadPool::mark_ready(Slot& slot, std::size_t index) {
  const auto done = static_cast<std::uint32_t>(index);
  slot.ready.store(done);
  if (reader_waits_for_.load() == done) slot.ready.notify_all();
}

OpenedAhead ReadAheadPool::take(std::size_t index) {
  release(index - 1);
  Slot& slot = slot_of(index);
  // Rather than sleep while the input is prepared, the reader prepares the next ones in turn
  // itself, as long as there is room for them.
  while (slot.ready.load() != static_cast<std::uint32_t>(index) && prepare_one_more()) {
  }
  if (slot.ready.load() != static_cast<std::uint32_t>(index)) {
    // Once it has to wait, the reader waits for several inputs, to be woken once for them.
    const std::size_t later = std::min(index + batch_ - 1, last_index());
    wait_until_ready(slot_of(later), later);
    wait_until_ready(slot, index);
  }
  return slot.ahead;
}

bool ReadAheadPool::prepare_one_more() {
  std::size_t index = next_.load();
  if (index > last_index() || released_.load() + pool_.files < index) return false;
  if (!next_.compare_exchange_strong(index, index + 1)) return true;  // another thread took it
  prepare_and_mark(index, reader_reading_, reader_folder_);
  return true;
}

void ReadAheadPool::prepare_and_mark(std::size_t index, Reading& reading, OpenFolder& folder) {
  Slot& slot = slot_of(index);
  try {
    prepare(index, reading, folder);
  } catch (...) {
    slot.ahead = OpenedAhead{};  // the reader opens it itself
  }
  mark_ready(slot, index);
}

std::size_t ReadAheadPool::claim_next() {
  std::size_t index = next_.load();
  for (;;) {
    if (stopping_.load() || index > last_index()) return 0;
    wait_for_slot(index);
    if (stopping_.load()) return 0;
    // Taken by another thread meanwhile: index is the next one now.
    if (next_.compare_exchange_weak(index, index + 1)) return index;
  }
}

void ReadAheadPool::prepare_inputs(Reading& reading) noexcept {
  // A table of open files of the thread's own: its opens and closes take no lock that the
  // other threads' take (with six threads in one table, a tenth of their time went to the
  // kernel's lock of it). It starts as a copy of the process's; where the thread may not have
  // one (a sandbox that forbids it), it shares the process's, as before.
  ::unshare(CLONE_FILES);
  OpenFolder folder;
  for (;;) {
    const std::size_t index = claim_next();
    if (index == 0) break;
    prepare_and_mark(index, reading, folder);
  }
  if (folder.fd >= 0) ::close(folder.fd);
}

void ReadAheadPool::prepare(std::size_t index, Reading& reading, OpenFolder& folder) {
  OpenedAhead& ahead = slot_of(index).ahead;
  ahead = read_whole(index, folder, held_room(reading.reader->source).data());
  if (ahead.by_reader) return;
  const std::span<const char> bytes = ahead.bytes;
  ahead.bytes = {};
  const ChunkRecords& found = *reading.found;
  // gzip data and SAO-XML are the reader's to read, from the first byte.
  if (!has_gzip_magic(bytes.data(), bytes.size()) && starts_as_xml(bytes) != true) {
    // The whole file is one chunk, from its first byte: its records are taken exactly.
    const auto size = static_cast<long long>(bytes.size());
    read_chunk(*reading.reader, 0, bytes.size(), 0, size, size, *reading.found);
    // As many of them as the slot keeps.
    std::size_t kept = 0;
    std::size_t changes_end = 0;
    while (kept < found.count && kept < kKeptRecords) {
      const std::size_t end =
          kept + 1 < found.count ? found.records[kept + 1].changes : found.changes_used;
      if (end > kKeptChangeBytes) break;
      changes_end = end;
      ahead.lines += static_cast<long>(found.records[kept].lines);
      ++kept;
    }
    Slot& slot = slot_of(index);
    std::copy_n(found.records.begin(), kept, slot.records.get());
    std::copy_n(found.changes.begin(), changes_end, changes_of(index));
    ahead.records = {slot.records.get(), kept};
    ahead.changes = changes_of(index);
    ahead.whole = kept == found.count && found.whole;
    ahead.rest = static_cast<std::size_t>(kept < found.count ? found.records[kept].start
                                                             : found.stopped_at);
    if (ahead.whole) return;
  }
  // The rest of the file, for the reader.
  const std::span<const char> rest = bytes.subspan(ahead.rest);
  std::copy(rest.begin(), rest.end(), rest_of(index));
  ahead.bytes = {rest_of(index), rest.size()};
}

OpenedAhead ReadAheadPool::read_whole(std::size_t index, OpenFolder& folder,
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
      const char* path = folder_path(inputs_, entry.folder);
      folder.fd = ::open(*path == '\0' ? "/" : path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
