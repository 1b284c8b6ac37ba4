#include "run/opener_thread.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "run/open_files.hpp"

namespace saotables {

namespace {

// A file opened ahead: never blocking in open(2) (a name that has become a FIFO since the
// folder was listed), never taking a terminal as the controlling one.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

void clear_non_blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) != 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// Blocks every signal in the calling thread while it lives, so that a thread started meanwhile
// inherits the mask: the signals of the run stay with the thread that handles them.
struct SignalsHeld {
  sigset_t old{};
  SignalsHeld() {
    sigset_t all;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

}  // namespace

OpenerThread::OpenerThread(const MonthInputs& inputs, const GuardedOutput& output,
                           ReadAheadPool pool)
    : inputs_(inputs),
      output_(output),
      pool_{std::max<std::size_t>(pool.files, 1), std::max<std::size_t>(pool.bytes, 4)},
      largest_read_(pool_.bytes / 4),
      // Not zeroed: only the pages that files are read into take memory.
      ring_(new char[pool_.bytes]),
      slots_(pool_.files),
      ends_(pool_.files) {
  const SignalsHeld held;
  thread_ = std::thread([this] { run(); });
}

OpenerThread::~OpenerThread() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  opener_wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  for (std::size_t index = taken_ + 1; index <= prepared_; ++index) {
    if (slots_[slot_of(index)].fd >= 0) ::close(slots_[slot_of(index)].fd);
  }
}

OpenedAhead OpenerThread::take(std::size_t index) {
  std::unique_lock lock(mutex_);
  if (index > 1) {
    released_ = index - 1;
    freed_ = ends_[slot_of(index - 1)];
  }
  if (opener_waiting_ && has_room(opener_needs_files_, opener_needs_bytes_)) {
    opener_wake_.notify_one();
  }
  if (prepared_ < index && !finished_) {
    // Waits for several inputs at once, so that it is woken once for many files.
    reader_index_ = index;
    reader_wants_ =
        std::min(index + std::max<std::size_t>(pool_.files / 4, 1) - 1, input_count(inputs_) - 1);
    reader_waiting_ = true;
    reader_wake_.wait(lock, [this] { return reader_may_go(); });
    reader_waiting_ = false;
  }
  taken_ = index;
  if (prepared_ < index) return OpenedAhead{};  // the thread has ended early
  return slots_[slot_of(index)];
}

bool OpenerThread::reader_may_go() const {
  return finished_ || prepared_ >= reader_wants_ ||
         (prepared_ >= reader_index_ && opener_waiting_);
}

bool OpenerThread::has_room(std::size_t files, std::size_t bytes) const {
  return released_ >= hold_until_ && pool_.files - (prepared_ - released_) >= files &&
         pool_.bytes - (written_ - freed_) >= bytes;
}

bool OpenerThread::wait_for_room(std::unique_lock<std::mutex>& lock, std::size_t bytes) {
  if (stopping_) return false;
  if (has_room(1, bytes)) return true;
  opener_needs_files_ = std::max<std::size_t>(pool_.files / 2, 1);
  opener_needs_bytes_ = std::max(bytes, pool_.bytes / 2);
  opener_waiting_ = true;
  if (reader_waiting_ && reader_may_go()) reader_wake_.notify_one();
  opener_wake_.wait(lock, [&] {
    return stopping_ || has_room(opener_needs_files_, opener_needs_bytes_);
  });
  opener_waiting_ = false;
  return !stopping_;
}

void OpenerThread::run() noexcept {
  OpenFolder folder;
  try {
    for (std::size_t index = 1; index < input_count(inputs_); ++index) {
      {
        std::unique_lock lock(mutex_);
        if (!wait_for_room(lock, 0)) break;
      }
      prepare(index, folder);
    }
  } catch (...) {
    // Only the lock can fail here; the reader opens the rest itself.
  }
  if (folder.fd >= 0) ::close(folder.fd);
  try {
    {
      const std::lock_guard lock(mutex_);
      finished_ = true;
    }
    reader_wake_.notify_one();
  } catch (...) {
  }
}

void OpenerThread::prepare(std::size_t index, OpenFolder& folder) {
  OpenedAhead ahead = open_ahead(index, folder);
  std::size_t used = 0;  // bytes of the ring it takes, with the end left unused before it
  if (ahead.fd >= 0 && ahead.size <= static_cast<long long>(largest_read_)) {
    // Its bytes lie in one piece: where the ring's end leaves too little, at its start.
    const auto room = ahead.size > 0 ? static_cast<std::size_t>(ahead.size) : largest_read_;
    std::size_t at = 0;
    {
      std::unique_lock lock(mutex_);
      at = written_ % pool_.bytes;
      const std::size_t skipped = at + room > pool_.bytes ? pool_.bytes - at : 0;
      if (!wait_for_room(lock, skipped + room)) {
        ::close(ahead.fd);
        return;
      }
      used = skipped;
      at = (at + skipped) % pool_.bytes;
    }
    read_ahead(ahead, at, room);
    used += ahead.bytes.size();
  } else if (ahead.fd >= 0) {
    clear_non_blocking(ahead.fd);  // too large: read by the reader as any file is
  }
  const std::size_t slot = slot_of(index);
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    slots_[slot] = ahead;
    written_ += used;
    ends_[slot] = written_;
    ++prepared_;
    if (ahead.fd >= 0) hold_until_ = index;
    wake = reader_waiting_ && reader_may_go();
  }
  if (wake) reader_wake_.notify_one();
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
