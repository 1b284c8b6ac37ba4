#include "run/opener_thread.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "run/open_files.hpp"
#include "run/signals_held.hpp"

namespace saotables {

namespace {

// A file opened ahead: never blocking in open(2) (a name that has become a FIFO since the
// folder was listed), never taking a terminal as the controlling one.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

void clear_non_blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) != 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// The pool as given, with room for at least one file, and no more files open at once than a
// sixteenth of the process's limit of open files allows.
ReadAheadPool usable_pool(ReadAheadPool pool) {
  pool.files = std::max<std::size_t>(pool.files, 1);
  pool.bytes = std::max<std::size_t>(pool.bytes, 4);
  std::size_t open_files = std::max<std::size_t>(pool.open_files, 1);
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    open_files = std::min<std::size_t>(open_files, std::max<rlim_t>(limit.rlim_cur / 16, 1));
  }
  pool.open_files = open_files;
  if (pool.threads != 1 && pool.threads != 2) {
    // Two threads beside the reader where three cpus are there to run them; one otherwise,
    // where a second would only take turns with the others.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const bool known = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0;
    pool.threads = known && CPU_COUNT(&cpus) >= 3 ? 2 : 1;
  }
  return pool;
}

std::size_t half(std::size_t count) { return std::max<std::size_t>(count / 2, 1); }

}  // namespace

OpenerThread::OpenerThread(const MonthInputs& inputs, const GuardedOutput& output,
                           ReadAheadPool pool)
    : inputs_(inputs),
      output_(output),
      pool_(usable_pool(pool)),
      largest_read_(pool_.bytes / 4),
      // Not zeroed: only the pages that files are read into take memory.
      ring_(new char[pool_.bytes]),
      slots_(pool_.files),
      ends_(pool_.files) {
  const SignalsHeld held;
  const bool split = pool_.threads == 2;
  opener_ = std::thread([this, split] { open_inputs(!split); });
  if (!split) return;
  try {
    filler_ = std::thread([this] { fill_ring(); });
  } catch (...) {
    stop();
    throw;
  }
}

OpenerThread::~OpenerThread() { stop(); }

void OpenerThread::stop() noexcept {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  opener_wake_.notify_all();
  filler_wake_.notify_all();
  if (opener_.joinable()) opener_.join();
  if (filler_.joinable()) filler_.join();
  for (std::size_t index = taken_ + 1; index <= opened_; ++index) {
    OpenedAhead& slot = slots_[slot_of(index)];
    if (slot.fd >= 0) ::close(slot.fd);
    slot.fd = -1;
  }
}

OpenedAhead OpenerThread::take(std::size_t index) {
  std::unique_lock lock(mutex_);
  if (index > 1 && index - 1 <= prepared_) {  // (not when the threads have ended early)
    released_ = index - 1;
    freed_ = ends_[slot_of(index - 1)];
  }
  if (prepared_ < index && !filler_done_) {
    reader_index_ = index;
    reader_wants_ = std::min(index + std::max<std::size_t>(pool_.files / 4, 1) - 1, last_index());
    reader_waiting_ = true;
    wake_waiters();
    reader_wake_.wait(lock, [this] { return reader_may_go(); });
    reader_waiting_ = false;
  } else {
    wake_waiters();
  }
  taken_ = index;
  if (prepared_ < index) return OpenedAhead{};  // the threads have ended early
  return slots_[slot_of(index)];
}

bool OpenerThread::opener_may_go(std::size_t files) const {
  return pool_.files - (opened_ - released_) >= files &&
         pool_.open_files - (opened_ - prepared_) >= std::min(files, pool_.open_files);
}

bool OpenerThread::filler_has_inputs() const {
  return opened_ >= filler_wants_ || opener_done_ ||
         (opened_ >= filler_index_ && opener_waiting_);
}

bool OpenerThread::ring_has_room(std::size_t bytes) const {
  return released_ >= hold_until_ && pool_.bytes - (written_ - freed_) >= bytes;
}

bool OpenerThread::reader_may_go() const {
  return filler_done_ || prepared_ >= reader_wants_ ||
         (prepared_ >= reader_index_ &&
          (filler_waits_for_inputs_ || filler_waits_for_room_ || opener_waiting_));
}

void OpenerThread::wake_waiters() {
  if (opener_waiting_ && (stopping_ || opener_may_go(opener_needs_))) opener_wake_.notify_one();
  if ((filler_waits_for_inputs_ && filler_has_inputs()) ||
      (filler_waits_for_room_ && ring_has_room(filler_needs_bytes_))) {
    filler_wake_.notify_one();
  }
  if (reader_waiting_ && reader_may_go()) reader_wake_.notify_one();
}

void OpenerThread::open_inputs(bool fill_too) noexcept {
  OpenFolder folder;
  try {
    std::unique_lock lock(mutex_);
    for (std::size_t index = 1; index <= last_index(); ++index) {
      if (!open_next(index, lock, folder)) break;
      if (fill_too && !fill(index, lock)) break;
    }
  } catch (...) {
    // Only the lock can fail here; the reader opens the rest itself.
  }
  if (folder.fd >= 0) ::close(folder.fd);
  try {
    const std::lock_guard lock(mutex_);
    opener_done_ = true;
    if (fill_too) filler_done_ = true;
    wake_waiters();
  } catch (...) {
  }
}

// Called and returning with the lock held. Returns false when the thread is to stop.
bool OpenerThread::open_next(std::size_t index, std::unique_lock<std::mutex>& lock,
                             OpenFolder& folder) {
  if (!stopping_ && !opener_may_go(1)) {
    opener_needs_ = std::min(std::max<std::size_t>(pool_.files / 4, 1), half(pool_.open_files));
    opener_waiting_ = true;
    wake_waiters();
    opener_wake_.wait(lock, [&] { return stopping_ || opener_may_go(opener_needs_); });
    opener_waiting_ = false;
  }
  if (stopping_) return false;
  lock.unlock();
  const OpenedAhead ahead = open_ahead(index, folder);
  lock.lock();
  slots_[slot_of(index)] = ahead;
  ++opened_;
  wake_waiters();
  return true;
}

void OpenerThread::fill_ring() noexcept {
  try {
    std::unique_lock lock(mutex_);
    for (std::size_t index = 1; index <= last_index(); ++index) {
      if (!fill(index, lock)) break;
    }
  } catch (...) {
  }
  try {
    const std::lock_guard lock(mutex_);
    filler_done_ = true;
    wake_waiters();
  } catch (...) {
  }
}

// Called and returning with the lock held. Returns false when the thread is to stop.
bool OpenerThread::fill(std::size_t index, std::unique_lock<std::mutex>& lock) {
  if (!stopping_ && opened_ < index && !opener_done_) {
    filler_index_ = index;
    filler_wants_ = std::min(index + half(pool_.open_files) - 1, last_index());
    filler_waits_for_inputs_ = true;
    wake_waiters();
    filler_wake_.wait(lock, [&] { return stopping_ || filler_has_inputs(); });
    filler_waits_for_inputs_ = false;
  }
  if (stopping_ || opened_ < index) return false;
  const std::size_t slot = slot_of(index);
  OpenedAhead ahead = slots_[slot];
  slots_[slot].fd = -1;  // the filler's now: closed by it, or handed on in the slot
  std::size_t used = 0;  // bytes of the ring it takes, with the end left unused before it
  std::size_t at = 0;
  std::size_t room = 0;
  if (ahead.fd >= 0 && ahead.size <= static_cast<long long>(largest_read_)) {
    // Its bytes lie in one piece: where the ring's end leaves too little, at its start.
    room = ahead.size > 0 ? static_cast<std::size_t>(ahead.size) : largest_read_;
    at = written_ % pool_.bytes;
    const std::size_t skipped = at + room > pool_.bytes ? pool_.bytes - at : 0;
    if (!stopping_ && !ring_has_room(skipped + room)) {
      filler_needs_bytes_ = std::max(skipped + room, pool_.bytes / 2);
      filler_waits_for_room_ = true;
      wake_waiters();
      filler_wake_.wait(lock, [&] { return stopping_ || ring_has_room(filler_needs_bytes_); });
      filler_waits_for_room_ = false;
    }
    if (stopping_) {
      ::close(ahead.fd);
      return false;
    }
    used = skipped;
    at = (at + skipped) % pool_.bytes;
  }
  lock.unlock();
  if (room > 0) {
    read_ahead(ahead, at, room);
    used += ahead.bytes.size();
  } else if (ahead.fd >= 0) {
    clear_non_blocking(ahead.fd);  // too large: read by the reader as any file is
  }
  lock.lock();
  slots_[slot] = ahead;
  written_ += used;
  ends_[slot] = written_;
  ++prepared_;
  if (ahead.fd >= 0) hold_until_ = index;
  wake_waiters();
  return true;
}

OpenedAhead OpenerThread::open_ahead(std::size_t index, OpenFolder& folder) const noexcept {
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
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || is_guarded(status, output_)) {
    ::close(fd);
    return {};
  }
  OpenedAhead ahead;
  ahead.by_reader = false;
  ahead.fd = fd;
  ahead.size = regular_file_size(status);
  return ahead;
}

void OpenerThread::read_ahead(OpenedAhead& ahead, std::size_t at, std::size_t room) const noexcept {
  // The whole file (to its end when its size tells nothing), or as much as the room holds.
  char* const into = ring_.get() + at;
  std::size_t got = 0;
  bool at_end = false;
  while (got < room && (ahead.size == 0 || static_cast<long long>(got) < ahead.size)) {
    const ssize_t read = ::read(ahead.fd, into + got, room - got);
    if (read > 0) {
      got += static_cast<std::size_t>(read);
    } else if (read == 0) {
      at_end = true;
      break;
    } else if (errno != EINTR) {
      // Read again from its start by the reader, who meets the failure where it lies.
      ::close(ahead.fd);
      ahead = OpenedAhead{};
      return;
    }
  }
  ahead.bytes = {into, got};
  if (at_end || (ahead.size > 0 && static_cast<long long>(got) >= ahead.size)) {
    ::close(ahead.fd);
    ahead.fd = -1;
  } else {
    clear_non_blocking(ahead.fd);  // the rest is the reader's to read
  }
}

}  // namespace saotables
