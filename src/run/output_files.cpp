#include "run/output_files.hpp"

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

GuardedOutput guard_of(const OutputFile& output) {
  GuardedOutput guard;
  guard.name = output.name;
  // The output's regular file on disk when it exists: the file the pages will take the place
  // of (not the new file a replacement writes them to first), or the file they are written into.
  struct stat status {};
  const bool replacing = output.replacement && !output.replacement->path.empty();
  const bool found = replacing ? ::stat(output.replacement->target.c_str(), &status) == 0
                               : output.device == OutputDevice::file && output.fd >= 0 &&
                                     ::fstat(output.fd, &status) == 0;
  if (found && S_ISREG(status.st_mode)) {
    guard.known = true;
    guard.device = status.st_dev;
    guard.inode = status.st_ino;
  }
  return guard;
}

}  // namespace saotables
