// A preloaded library (LD_PRELOAD) that makes the system calls of the program's I/O fail the
// ways a disk, a pipe or a signal can, so that the fault tests can watch the built program
// meet them. Each fault is switched on by an environment variable; files are the descriptors
// from 3 on (the input and output files; 0, 1 and 2 are the answers and the console).
//
//   SAOTABLES_FAULT_EINTR=1        every other read, pread and write fails with EINTR first
//                                  (all fds)
//   SAOTABLES_FAULT_SHORT=N        read, pread and write move at most N bytes a call (all fds)
//   SAOTABLES_FAULT_READ_EIO=N     reads (read and pread) of files fail with EIO from byte N of
//                                  the file on
//   SAOTABLES_FAULT_WRITE_EIO=N    writes to files fail with EIO once N bytes are written
//   SAOTABLES_FAULT_FSYNC_EIO=1    fsync fails with EIO
//   SAOTABLES_FAULT_SIGNAL_AT=N:S  signal S is raised once N bytes are written to files
//   SAOTABLES_FAULT_SIGNAL_AT_RENAME=K:S  signal S is raised just before the K-th rename (1 on)
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);
using PreadFunction = ssize_t (*)(int, void*, size_t, off_t);
using WriteFunction = ssize_t (*)(int, const void*, size_t);
using FsyncFunction = int (*)(int);
using RenameatFunction = int (*)(int, const char*, int, const char*);
using RenameFunction = int (*)(const char*, const char*);

long setting(const char* name, long absent) {
  const char* text = std::getenv(name);
  return text == nullptr ? absent : std::strtol(text, nullptr, 10);
}

struct Faults {
  bool eintr = setting("SAOTABLES_FAULT_EINTR", 0) != 0;
  long short_count = setting("SAOTABLES_FAULT_SHORT", 0);
  long read_eio_at = setting("SAOTABLES_FAULT_READ_EIO", -1);
  long write_eio_at = setting("SAOTABLES_FAULT_WRITE_EIO", -1);
  bool fsync_eio = setting("SAOTABLES_FAULT_FSYNC_EIO", 0) != 0;
  long signal_at = setting("SAOTABLES_FAULT_SIGNAL_AT", -1);
  int signal_number = 0;
  long rename_signal_at = setting("SAOTABLES_FAULT_SIGNAL_AT_RENAME", -1);
  int rename_signal_number = 0;
  long file_bytes_written = 0;
  long renames = 0;
  std::atomic<long> calls{0};  // reads may come from several threads
  Faults() {
    signal_number = signal_of("SAOTABLES_FAULT_SIGNAL_AT");
    rename_signal_number = signal_of("SAOTABLES_FAULT_SIGNAL_AT_RENAME");
  }
  static int signal_of(const char* name) {
    const char* text = std::getenv(name);
    const char* colon = text == nullptr ? nullptr : std::strchr(text, ':');
    return colon == nullptr ? 0 : std::atoi(colon + 1);
  }
};

Faults& faults() {
  static Faults settings;
  return settings;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool interrupted(Faults& settings) { return settings.eintr && (++settings.calls % 2 == 1); }


size_t shortened(const Faults& settings, size_t count) {
  if (settings.short_count > 0 && count > static_cast<size_t>(settings.short_count)) {
    return static_cast<size_t>(settings.short_count);
  }
  return count;
}

// What is left before `limit` bytes (no limit: -1) once `done` are done.
size_t within(long limit, long done, size_t count) {
  if (limit < 0) return count;
  const long left = limit - done;
  return left < static_cast<long>(count) ? static_cast<size_t>(left) : count;
}

// The earlier of two limits (-1: none).
long earliest(long a, long b) { return a < 0 ? b : (b < 0 ? a : (a < b ? a : b)); }

// A read of `count` bytes of fd from `offset` on: EINTR first, then the shortened count, then
// EIO from the failing byte of a file on.
template <typename Transfer>
ssize_t read_at(Faults& settings, int fd, size_t count, off_t offset, Transfer real) {
  if (interrupted(settings)) {
    errno = EINTR;
    return -1;
  }
  count = shortened(settings, count);
  if (fd >= 3 && count > 0 && settings.read_eio_at >= 0) {
    const long left = settings.read_eio_at - static_cast<long>(offset);
    if (left <= 0) {
      errno = EIO;
      return -1;
    }
    if (left < static_cast<long>(count)) count = static_cast<size_t>(left);
  }
  return real(count);
}

// The course of a read or a write: EINTR first, then the shortened count, then EIO once the
// files have moved `limit` bytes; `real` moves the bytes, `done` counts those of files.
template <typename Transfer>
ssize_t transfer(Faults& settings, int fd, size_t count, long limit, long& done, Transfer real) {
  if (interrupted(settings)) {
    errno = EINTR;
    return -1;
  }
  count = shortened(settings, count);
  if (fd >= 3 && count > 0) {
    count = within(limit, done, count);
    if (count == 0) {
      errno = EIO;
      return -1;
    }
  }
  const ssize_t moved = real(count);
  if (fd >= 3 && moved > 0) done += moved;
  return moved;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  static const ReadFunction real_read = next<ReadFunction>("read");
  Faults& settings = faults();
  const off_t offset = fd >= 3 ? ::lseek(fd, 0, SEEK_CUR) : 0;
  return read_at(settings, fd, count, offset < 0 ? 0 : offset,
                 [&](size_t allowed) { return real_read(fd, buffer, allowed); });
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static const PreadFunction real_pread = next<PreadFunction>("pread");
  return read_at(faults(), fd, count, offset,
                 [&](size_t allowed) { return real_pread(fd, buffer, allowed, offset); });
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  return pread(fd, buffer, count, offset);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  static const WriteFunction real_write = next<WriteFunction>("write");
  Faults& settings = faults();
  if (fd >= 3 && settings.signal_at >= 0 && settings.file_bytes_written >= settings.signal_at) {
    ::raise(settings.signal_number);
  }
  return transfer(settings, fd, count, earliest(settings.signal_at, settings.write_eio_at),
                  settings.file_bytes_written,
                  [&](size_t allowed) { return real_write(fd, buffer, allowed); });
}

extern "C" int fsync(int fd) {
  static const FsyncFunction real_fsync = next<FsyncFunction>("fsync");
  if (faults().fsync_eio) {
    errno = EIO;
    return -1;
  }
  return real_fsync(fd);
}

namespace {

void before_rename() {
  Faults& settings = faults();
  if (++settings.renames == settings.rename_signal_at) ::raise(settings.rename_signal_number);
}

}  // namespace

extern "C" int renameat(int old_folder, const char* old_name, int new_folder,
                        const char* new_name) {
  static const RenameatFunction real_renameat = next<RenameatFunction>("renameat");
  before_rename();
  return real_renameat(old_folder, old_name, new_folder, new_name);
}

extern "C" int rename(const char* old_name, const char* new_name) {
  static const RenameFunction real_rename = next<RenameFunction>("rename");
  before_rename();
  return real_rename(old_name, new_name);
}
