/*
 * Opens files read-only, by path or relative to an open folder, throws on failure or on a
 * directory, and turns the status obtained into a size.
 */
#include "input/input_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/run_error.hpp"
#include "core/system_errors.hpp"

namespace saotables {

namespace {

}  // namespace

int open_input_file_at(int folder_fd, const char* relative, const std::string& name,
                       struct stat* status) {
  // A NUL inside the name would end the C string early and open a shorter path.
  if (name.find('\0') != std::string::npos) throw open_error(kErrorIllegalFileName, name);
  const int fd = ::openat(folder_fd, relative, O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw open_error(open_error_number(errno), name);
  struct stat own {};
  struct stat& found = status != nullptr ? *status : own;
  if (::fstat(fd, &found) != 0) {
    // A failed fstat is tolerated: the zeroed status makes regular_file_size return 0, and the
    // descriptor is still returned.
    found = {};
  } else if (S_ISDIR(found.st_mode)) {
    ::close(fd);
    throw open_error(kErrorIsDirectory, name);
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

}  // namespace saotables
