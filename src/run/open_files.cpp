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
  if (name.find('\0') != std::string::npos) fail_open(6409, name);
}

}  // namespace

int open_error_number(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
      return 6416;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return 6414;
    case EISDIR:
      return 6415;
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EILSEQ:
      return 6409;
    case EMFILE:
    case ENFILE:
      return 6418;
    case ENOSPC:
    case EDQUOT:
      return 6422;
    default:
      return 6420;
  }
}

int open_input_file(const std::string& name) {
  check_name(name);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_open(open_error_number(errno), name);
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    fail_open(6415, name);
  }
  return fd;
}

OutputFile open_output_file(const std::string& name, Console& console, int input_fd) {
  const OutputDevice device = device_of_name(name);
  if (device != OutputDevice::file) return make_output_file(-1, name, device, &console);
  check_name(name);
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  }
  if (fd < 0) fail_open(open_error_number(errno), name);
  struct stat output_status {};
  struct stat input_status {};
  if (::fstat(fd, &output_status) == 0 && ::fstat(input_fd, &input_status) == 0 &&
      output_status.st_dev == input_status.st_dev && output_status.st_ino == input_status.st_ino) {
    ::close(fd);
    fail_open(6413, name);
  }
  if (S_ISDIR(output_status.st_mode)) {
    ::close(fd);
    fail_open(6415, name);
  }
  return make_output_file(fd, name, device, &console);
}

}  // namespace saotables
