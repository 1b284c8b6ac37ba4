#include "run/open_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/run_error.hpp"

namespace saotables {

namespace {

[[noreturn]] void fail_open(int number, const std::string& name) {
  throw make_error(number, "OPEN", name, name);
}

void check_name(const std::string& name) {
  if (name.find('\0') != std::string::npos) fail_open(kErrorIllegalFileName, name);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the existing file open as fd is replaced by a new one rather than written in place:
// a regular file this process may write and owns, with no other name (a hard link would keep
// the old tables), not mounted on its own (renamable), and not the standard output or error
// the console goes to.
bool replaceable(int fd, const struct stat& status, const std::string& name) {
  if (!S_ISREG(status.st_mode) || status.st_nlink != 1 || status.st_uid != ::geteuid() ||
      !renamable(name)) {
    return false;
  }
  if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) return false;  // today's F6421
  for (int console_fd : {1, 2}) {
    struct stat console_status {};
    if (::fstat(console_fd, &console_status) == 0 && same_file(console_status, status)) {
      return false;
    }
  }
  return true;
}

}  // namespace

int open_input_file_at(int folder_fd, const char* relative, const std::string& name,
                       struct stat* status) {
  check_name(name);
  const int fd = ::openat(folder_fd, relative, O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_open(open_error_number(errno), name);
  struct stat own {};
  struct stat& found = status != nullptr ? *status : own;
  if (::fstat(fd, &found) != 0) {
    found = {};
  } else if (S_ISDIR(found.st_mode)) {
    ::close(fd);
    fail_open(kErrorIsDirectory, name);
  }
  return fd;
}

int open_input_file(const std::string& name, struct stat* status) {
  return open_input_file_at(AT_FDCWD, name.c_str(), name, status);
}

long long regular_file_size(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_size > 0 ? static_cast<long long>(status.st_size)
                                                       : 0;
}

OutputFile open_output_file(const std::string& name, Console& console, int input_fd) {
  const OutputDevice device = device_of_name(name);
  if (device != OutputDevice::file) return make_output_file(-1, name, device, &console);
  check_name(name);
  int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // No file yet (or no folder: reported by the creation, as an open would).
    return make_replacing_output_file(begin_replacement(name), name);
  }
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  }
  if (fd < 0) fail_open(open_error_number(errno), name);
  struct stat output_status {};
  struct stat input_status {};
  if (::fstat(fd, &output_status) == 0 && ::fstat(input_fd, &input_status) == 0 &&
      same_file(output_status, input_status)) {
    ::close(fd);
    fail_open(kErrorFileAlreadyOpen, name);
  }
  if (S_ISDIR(output_status.st_mode)) {
    ::close(fd);
    fail_open(kErrorIsDirectory, name);
  }
  if (replaceable(fd, output_status, name)) {
    try {
      OutputFile file = make_replacing_output_file(begin_replacement(name), name);
      ::close(fd);
      return file;
    } catch (const RunError& error) {
      // A folder that takes no new file: the file is written in place, as it can be.
      if (error.number != open_error_number(EACCES)) {
        ::close(fd);
        throw;
      }
    }
  }
  return make_output_file(fd, name, device, &console);
}

}  // namespace saotables
