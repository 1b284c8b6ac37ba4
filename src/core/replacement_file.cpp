#include "core/replacement_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/checked_write.hpp"
#include "core/removal_on_signal.hpp"
#include "core/run_error.hpp"

namespace saotables {

namespace {

constexpr int kMostLinks = 40;       // the system's own limit of links followed in a name
constexpr std::size_t kBaseKept = 200;  // of the target's name, in the new file's name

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
  static std::uint64_t state = 0;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  state += 0x9e3779b97f4a7c15ULL ^ static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(::getpid()) << 32);
  std::uint64_t bits = state;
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

// Creates ".<base>.<six letters>" in the folder of `target`, with `mode` (before the umask),
// registered for removal on a signal.
int create_beside(const std::string& target, mode_t mode, std::string& path, int* slot) {
  const std::string folder = folder_of(target);
  const std::string base = target.substr(folder.size()).substr(0, kBaseKept);
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = folder + "." + base + "." + unique_suffix();
    const int fd = create_removed_on_signal(path.c_str(), O_WRONLY | O_CLOEXEC, mode, slot);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno is EEXIST
}

// Best effort: the renames in the folder ("dir/sub/", "" for the current one) reach the disk.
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
      path(std::exchange(other.path, {})),
      removal_slot(std::exchange(other.removal_slot, -1)) {}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    abandon_replacement(*this);
    fd = std::exchange(other.fd, -1);
    name = std::move(other.name);
    target = std::move(other.target);
    path = std::exchange(other.path, {});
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
    return file;
  }
  if (exists && ::faccessat(AT_FDCWD, file.target.c_str(), W_OK, AT_EACCESS) != 0) {
    fail(open_error_number(errno), "OPEN", target);  // not replaced behind the owner's back
  }
  file.fd = create_beside(file.target, exists ? 0600 : 0666, file.path, &file.removal_slot);
  if (file.fd < 0) {
    file.path.clear();
    fail(open_error_number(errno), "OPEN", target);
  }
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

namespace {

// Flushes (unless that is done), closes and renames the new file over its target (closes a
// target written directly); the folder is left to the caller. On failure the new file is
// removed and the error thrown.
void finish_replacement(ReplacementFile& file, bool flushed) {
  const int fd = std::exchange(file.fd, -1);
  if (file.path.empty()) {
    if (::close(fd) != 0 && errno != EINTR) fail(write_error_number(errno), "WRITE", file.name);
    return;
  }
  int failure = 0;
  if (!flushed && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0 && errno != EINTR) failure = errno;
  if (failure == 0 && ::rename(file.path.c_str(), file.target.c_str()) != 0) failure = errno;
  if (failure != 0) {
    abandon_replacement(file);
    fail(write_error_number(failure), "WRITE", file.name);
  }
  file.path.clear();
  unregister_removal(std::exchange(file.removal_slot, -1));
}

}  // namespace

void commit_replacement(ReplacementFile& file) {
  if (file.fd < 0) return;
  const bool renamed = !file.path.empty();
  finish_replacement(file, false);
  if (renamed) sync_folder(folder_of(file.target));
}

namespace {

// Flushes the new files to the disk all at once, each from a thread of its own: the file system
// then takes the flushes together instead of one after the other. A thread the system refuses
// leaves its file to this one. Returns each file's errno, 0 where it is flushed.
std::vector<int> flush_together(std::span<ReplacementFile> files) {
  std::vector<int> failures(files.size(), 0);
  const auto flush = [&files, &failures](std::size_t i) {
    if (::fsync(files[i].fd) != 0) failures[i] = errno;
  };
  std::vector<std::thread> flushers;
  flushers.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].fd < 0 || files[i].path.empty()) continue;
    try {
      flushers.emplace_back(flush, i);
    } catch (const std::system_error&) {
      flush(i);
    }
  }
  for (std::thread& flusher : flushers) flusher.join();
  return failures;
}

}  // namespace

void commit_replacements(std::span<ReplacementFile> files) {
  try {
    // All the data first, then the renames: each file is flushed once.
    const std::vector<int> failures = flush_together(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (failures[i] != 0) fail(write_error_number(failures[i]), "WRITE", files[i].name);
    }
    std::vector<std::string> folders;
    for (ReplacementFile& file : files) {
      if (file.fd < 0) continue;
      if (!file.path.empty()) {
        const std::string folder = folder_of(file.target);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
          folders.push_back(folder);
        }
      }
      finish_replacement(file, true);
    }
    for (const std::string& folder : folders) sync_folder(folder);
  } catch (...) {
    for (ReplacementFile& file : files) abandon_replacement(file);
    throw;
  }
}

void start_flushing(const ReplacementFile& file) noexcept {
  if (file.fd >= 0 && !file.path.empty()) {
    ::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
}

void abandon_replacement(ReplacementFile& file) noexcept {
  if (file.fd >= 0) ::close(std::exchange(file.fd, -1));
  if (!file.path.empty()) ::unlink(file.path.c_str());
  file.path.clear();
  unregister_removal(std::exchange(file.removal_slot, -1));
}

}  // namespace saotables
