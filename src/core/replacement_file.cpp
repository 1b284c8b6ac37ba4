#include "core/replacement_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/checked_write.hpp"
#include "core/removal_on_signal.hpp"
#include "core/run_error.hpp"

namespace saotables {

namespace {

constexpr int kMostLinks = 40;       // the system's own limit of links followed in a name
constexpr std::size_t kBaseKept = 200;  // of the target's name, in the new file's hidden name

[[noreturn]] void fail(int number, std::string_view operation, const std::string& name) {
  throw make_error(number, operation, name, name);
}

// "dir/sub/" for "dir/sub/file", "" for "file".
std::string folder_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string read_link(const std::string& name, std::size_t size_hint) {
  std::string link(size_hint + 1, '\0');
  for (;;) {
    const ssize_t got = ::readlink(name.c_str(), link.data(), link.size());
    if (got < 0) return {};
    if (static_cast<std::size_t>(got) < link.size()) {
      link.resize(static_cast<std::size_t>(got));
      return link;
    }
    link.resize(link.size() * 2);  // the link grew since lstat
  }
}

// The target with the symbolic links at its end followed: what the rename must replace for
// the links to stay. The folders in the name need no following; rename goes through them.
std::string followed_name(const std::string& target) {
  std::string name = target;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0) {
      if (errno == ENOENT) return name;  // a new file, or a folder missing (found on creation)
      fail(open_error_number(errno), "OPEN", target);
    }
    if (!S_ISLNK(status.st_mode)) return name;
    const std::string link = read_link(name, static_cast<std::size_t>(status.st_size));
    if (link.empty()) return name;  // vanished meanwhile: treated as missing
    name = link.front() == '/' ? link : folder_of(name) + link;
  }
  fail(open_error_number(ELOOP), "OPEN", target);
}

// Six letters or digits, different for every call and process.
std::string unique_suffix() {
  static std::atomic<std::uint64_t> state{0};  // files are made on several threads at once
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::uint64_t step = 0x9e3779b97f4a7c15ULL ^ static_cast<std::uint64_t>(now.tv_nsec) ^
                             (static_cast<std::uint64_t>(::getpid()) << 32);
  std::uint64_t bits = state.fetch_add(step) + step;
  bits = (bits ^ (bits >> 30)) * 0xbf58476d1ce4e5b9ULL;
  bits = (bits ^ (bits >> 27)) * 0x94d049bb133111ebULL;
  bits ^= bits >> 31;
  constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(6, ' ');
  for (char& c : suffix) {
    c = kLetters[bits % kLetters.size()];
    bits /= kLetters.size();
  }
  return suffix;
}

// A name in a folder as the system calls take it: the whole path where it is short enough,
// else the name relative to the folder, opened for the purpose (a path may be longer than the
// system takes in one name, its folder and the name in it never are).
struct PlacedFolder {
  int fd = AT_FDCWD;
  std::string prefix;
  PlacedFolder(const std::string& folder, std::size_t longest_name) {
    if (folder.size() + longest_name < PATH_MAX) {
      prefix = folder;
    } else {
      fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
  }
  ~PlacedFolder() {
    if (fd >= 0) ::close(fd);
  }
  PlacedFolder(const PlacedFolder&) = delete;
  PlacedFolder& operator=(const PlacedFolder&) = delete;
  std::string at(const std::string& name) const { return prefix + name; }
};

std::string base_of(const ReplacementFile& file) { return file.target.substr(file.folder.size()); }

std::string hidden_candidate(const ReplacementFile& file) {
  return "." + base_of(file).substr(0, kBaseKept) + "." + unique_suffix();
}

// Creates the new file under a hidden name beside the target, registered for removal on a
// signal (with the signals held off in between, so that no signal leaves it behind).
int create_hidden(ReplacementFile& file, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string hidden = hidden_candidate(file);
    const PlacedFolder folder(file.folder, hidden.size());
    const RemovalTableLock held;  // made and registered, as a signal's handler sees them
    const int fd = ::openat(folder.fd, folder.at(hidden).c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      file.hidden = hidden;
      file.removal_slot = register_removal(held, file.folder.c_str(), hidden.c_str());
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;  // errno is EEXIST
}

std::string proc_name(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Creates the new file without a name in the target's folder, where the file system allows
// that and the file can be given a name later (through /proc, or as a process that may link
// any open file); -1 otherwise.
int create_unnamed(const ReplacementFile& file, mode_t mode) {
  const int fd = ::open(file.folder.empty() ? "." : file.folder.c_str(),
                        O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  char link[PATH_MAX];
  if (::readlink(proc_name(fd).c_str(), link, sizeof link) < 0 && ::geteuid() != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Gives the unnamed new file its hidden name, registered for removal on a signal.
void name_unnamed(ReplacementFile& file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string hidden = hidden_candidate(file);
    const PlacedFolder folder(file.folder, hidden.size());
    const std::string at = folder.at(hidden);
    const RemovalTableLock held;  // named and registered, as a signal's handler sees them
    int linked = ::linkat(file.fd, "", folder.fd, at.c_str(), AT_EMPTY_PATH);
    if (linked != 0 && errno != EEXIST) {
      linked = ::linkat(AT_FDCWD, proc_name(file.fd).c_str(), folder.fd, at.c_str(),
                        AT_SYMLINK_FOLLOW);
    }
    if (linked == 0) {
      file.hidden = hidden;
      file.unnamed = false;
      file.removal_slot = register_removal(held, file.folder.c_str(), hidden.c_str());
      return;
    }
    if (errno != EEXIST) break;
  }
  const int failure = errno;
  abandon_replacement(file);
  fail(write_error_number(failure), "WRITE", file.name);
}

// Best effort: the renames in the folder reach the disk.
void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Whether the file is the root of a mount of its own (a bind mount): the system says so where
// it tells (Linux 5.8 on); elsewhere a file on another device than its folder is one.
bool mounted_on_its_own(const std::string& file, const struct stat& status) {
  struct statx attributes {};
  if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BASIC_STATS, &attributes) == 0 &&
      (attributes.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
    return (attributes.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
  const std::string folder = folder_of(file);
  struct stat folder_status {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &folder_status) != 0) return false;
  return folder_status.st_dev != status.st_dev;
}

// Closes a target written directly; a failed close is the WRITE error.
void close_direct(ReplacementFile& file) {
  if (file.fd < 0) return;
  if (::close(std::exchange(file.fd, -1)) != 0 && errno != EINTR) {
    fail(write_error_number(errno), "WRITE", file.name);
  }
}

// The new file's bytes on the disk under its hidden name, its descriptor closed. On failure
// the new file is removed and the WRITE error thrown.
void make_durable(ReplacementFile& file) {
  int failure = 0;
  if (file.fd >= 0) {
    if (::fsync(file.fd) != 0) failure = errno;
    if (failure == 0 && file.unnamed) name_unnamed(file);
    if (::close(std::exchange(file.fd, -1)) != 0 && failure == 0 && errno != EINTR) {
      failure = errno;
    }
  } else {
    // Set aside: opened again by its hidden name for the flush.
    const PlacedFolder folder(file.folder, file.hidden.size());
    const int fd = ::openat(folder.fd, folder.at(file.hidden).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) failure = errno;
    if (fd >= 0) ::close(fd);
  }
  if (failure != 0) {
    abandon_replacement(file);
    fail(write_error_number(failure), "WRITE", file.name);
  }
}

// Renames the durable new file over its target; returns 0 or the errno.
int rename_over_target(ReplacementFile& file) {
  const std::string base = base_of(file);
  const PlacedFolder folder(file.folder, std::max(base.size(), file.hidden.size()));
  if (::renameat(folder.fd, folder.at(file.hidden).c_str(), folder.fd,
                 folder.at(base).c_str()) != 0) {
    return errno;
  }
  file.hidden.clear();
  file.pending = false;
  unregister_removal(std::exchange(file.removal_slot, -1));
  return 0;
}

}  // namespace

bool renamable(const std::string& target) {
  try {
    const std::string followed = followed_name(target);
    struct stat status {};
    return ::stat(followed.c_str(), &status) != 0 || !mounted_on_its_own(followed, status);
  } catch (const RunError&) {
    return true;  // the name's own failure is reported when the file is begun
  }
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      name(std::move(other.name)),
      target(std::move(other.target)),
      folder(std::move(other.folder)),
      hidden(std::exchange(other.hidden, {})),
      unnamed(std::exchange(other.unnamed, false)),
      direct(std::exchange(other.direct, false)),
      pending(std::exchange(other.pending, false)),
      removal_slot(std::exchange(other.removal_slot, -1)) {}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    abandon_replacement(*this);
    fd = std::exchange(other.fd, -1);
    name = std::move(other.name);
    target = std::move(other.target);
    folder = std::move(other.folder);
    hidden = std::exchange(other.hidden, {});
    unnamed = std::exchange(other.unnamed, false);
    direct = std::exchange(other.direct, false);
    pending = std::exchange(other.pending, false);
    removal_slot = std::exchange(other.removal_slot, -1);
  }
  return *this;
}

ReplacementFile::~ReplacementFile() { abandon_replacement(*this); }

ReplacementFile begin_replacement(const std::string& target) {
  ReplacementFile file;
  file.name = target;
  if (target.empty()) fail(open_error_number(ENOENT), "OPEN", target);  // as open("") is
  file.target = followed_name(target);
  file.folder = folder_of(file.target);
  struct stat status {};
  const bool exists = ::stat(file.target.c_str(), &status) == 0;
  if (!exists && !file.target.empty() && file.target.back() == '/') {
    fail(open_error_number(EISDIR), "OPEN", target);  // a new file cannot be a folder name
  }
  if (exists && S_ISDIR(status.st_mode)) fail(open_error_number(EISDIR), "OPEN", target);
  if (exists && (!S_ISREG(status.st_mode) || mounted_on_its_own(file.target, status))) {
    const int truncate = S_ISREG(status.st_mode) ? O_TRUNC : 0;
    file.fd = ::open(file.target.c_str(), O_WRONLY | O_CLOEXEC | truncate);
    if (file.fd < 0) fail(open_error_number(errno), "OPEN", target);
    file.direct = true;
    return file;
  }
  if (exists && ::faccessat(AT_FDCWD, file.target.c_str(), W_OK, AT_EACCESS) != 0) {
    fail(open_error_number(errno), "OPEN", target);  // not replaced behind the owner's back
  }
  const mode_t mode = exists ? 0600 : 0666;
  file.fd = create_unnamed(file, mode);
  file.unnamed = file.fd >= 0;
  if (file.fd < 0) file.fd = create_hidden(file, mode);
  if (file.fd < 0) fail(open_error_number(errno), "OPEN", target);
  file.pending = true;
  if (exists) {
    // The old file's group where this process may give it, then its permission bits (after
    // the group, whose change would clear a set-group-ID bit).
    if (::fchown(file.fd, static_cast<uid_t>(-1), status.st_gid) != 0) {
      // Not a member of that group: the new file keeps the folder's group.
    }
    ::fchmod(file.fd, status.st_mode & 07777);
  }
  return file;
}

void write_replacement(ReplacementFile& file, std::string_view bytes) {
  write_all_bytes(file.fd, bytes, file.name);
}

void set_aside_replacement(ReplacementFile& file) {
  if (file.direct) return close_direct(file);
  if (file.fd < 0) return;
  if (file.unnamed) name_unnamed(file);
  start_flushing(file);
  if (::close(std::exchange(file.fd, -1)) != 0 && errno != EINTR) {
    const int failure = errno;
    abandon_replacement(file);
    fail(write_error_number(failure), "WRITE", file.name);
  }
}

void commit_replacement(ReplacementFile& file) {
  ReplacementFile* const files[] = {&file};
  commit_replacements(files);
}

void commit_replacements(std::span<ReplacementFile* const> files) {
  std::vector<std::string> folders;
  try {
    // All the data first, then the renames.
    for (ReplacementFile* file : files) {
      if (file->direct) {
        close_direct(*file);
      } else if (file->pending) {
        make_durable(*file);
        if (std::find(folders.begin(), folders.end(), file->folder) == folders.end()) {
          folders.push_back(file->folder);
        }
      }
    }
  } catch (...) {
    for (ReplacementFile* file : files) abandon_replacement(*file);
    throw;
  }
  int failure = 0;
  const ReplacementFile* failed = nullptr;
  {
    SignalsBlocked blocked;
    for (ReplacementFile* file : files) {
      if (!file->pending) continue;
      if (failure == 0) failure = rename_over_target(*file);
      if (failure != 0) {
        if (failed == nullptr) failed = file;
        abandon_replacement(*file);
      }
    }
  }
  for (const std::string& folder : folders) sync_folder(folder);
  if (failed != nullptr) fail(write_error_number(failure), "WRITE", failed->name);
}

void start_flushing(const ReplacementFile& file) noexcept {
  if (file.fd >= 0 && !file.direct) ::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void abandon_replacement(ReplacementFile& file) noexcept {
  if (file.fd >= 0) ::close(std::exchange(file.fd, -1));
  if (!file.hidden.empty()) {
    const PlacedFolder folder(file.folder, file.hidden.size());
    ::unlinkat(folder.fd, folder.at(file.hidden).c_str(), 0);
  }
  file.hidden.clear();
  file.unnamed = false;
  file.pending = false;
  unregister_removal(std::exchange(file.removal_slot, -1));
}

}  // namespace saotables
