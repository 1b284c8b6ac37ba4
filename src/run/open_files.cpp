#include "run/open_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/run_error.hpp"
#include "run/input_folder.hpp"

namespace saotables {

namespace {

[[noreturn]] void fail_open(int number, const std::string& name) {
  throw make_error(number, "OPEN", name, name);
}

void check_name(const std::string& name) {
  if (name.find('\0') != std::string::npos) fail_open(6409, name);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the existing file open as fd is replaced by a new one rather than written in place:
// a regular file this process may write and owns, with no other name (a hard link would keep
// the old tables), and not the standard output or error the console goes to.
bool replaceable(int fd, const struct stat& status) {
  if (!S_ISREG(status.st_mode) || status.st_nlink != 1 || status.st_uid != ::geteuid()) {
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

void close_input(MonthInputs& inputs) {
  if (inputs.fd_owned && inputs.fd >= 0) ::close(inputs.fd);
  inputs.fd = -1;
  inputs.fd_owned = false;
  inputs.fd_size = 0;
}

// Opens `name` for reading; a folder is listed into `files` and closed, a file is appended
// and stays open when `keep_open` (otherwise only looked up).
void add_named_input(const std::string& name, bool keep_open, MonthInputs& inputs) {
  check_name(name);
  struct stat status {};
  int fd = -1;
  if (keep_open) {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail_open(open_error_number(errno), name);
    if (::fstat(fd, &status) != 0) {
      const int number = open_error_number(errno);
      ::close(fd);
      fail_open(number, name);
    }
  } else if (::stat(name.c_str(), &status) != 0) {
    fail_open(open_error_number(errno), name);
  }
  if (!S_ISDIR(status.st_mode)) {
    inputs.files.push_back(name);
    if (keep_open) {
      inputs.fd = fd;
      inputs.fd_owned = true;
      inputs.fd_size = regular_file_size(status);
    }
    return;
  }
  if (fd < 0) fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail_open(open_error_number(errno), name);
  std::vector<std::string> files;
  try {
    files = sao_files_in_folder(fd, name);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  inputs.files.insert(inputs.files.end(), std::make_move_iterator(files.begin()),
                      std::make_move_iterator(files.end()));
}

bool is_guarded(const struct stat& status, const GuardedOutput& output) {
  return output.known && status.st_dev == output.device && status.st_ino == output.inode;
}

}  // namespace

int open_input_file(const std::string& name, struct stat* status) {
  check_name(name);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail_open(open_error_number(errno), name);
  struct stat own {};
  struct stat& found = status != nullptr ? *status : own;
  if (::fstat(fd, &found) != 0) {
    found = {};
  } else if (S_ISDIR(found.st_mode)) {
    ::close(fd);
    fail_open(6415, name);
  }
  return fd;
}

long long regular_file_size(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_size > 0 ? static_cast<long long>(status.st_size)
                                                       : 0;
}

MonthInputs::MonthInputs(MonthInputs&& other) noexcept
    : files(std::move(other.files)), fd(other.fd), fd_owned(other.fd_owned) {
  other.fd = -1;
  other.fd_owned = false;
  fd_size = other.fd_size;
}

MonthInputs::~MonthInputs() { close_input(*this); }

std::string_view input_report_name(const std::string& file) {
  return file.empty() ? std::string_view("stdin") : std::string_view(file);
}

MonthInputs open_month_inputs(const std::vector<std::string>& names,
                              bool dash_is_standard_input) {
  MonthInputs inputs;
  for (const std::string& name : names) {
    if (dash_is_standard_input && name == "-") {
      inputs.files.emplace_back();
    } else {
      add_named_input(name, inputs.files.empty(), inputs);
    }
  }
  if (names.empty()) inputs.files.emplace_back();
  if (inputs.files[0].empty()) {
    inputs.fd = 0;
  } else if (inputs.fd < 0) {  // the first name was a folder: open its first file
    struct stat status {};
    inputs.fd = open_input_file(inputs.files[0], &status);
    inputs.fd_owned = true;
    inputs.fd_size = regular_file_size(status);
  }
  return inputs;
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

void open_input_at(MonthInputs& inputs, std::size_t index, const GuardedOutput& output) {
  close_input(inputs);
  const std::string& file = inputs.files[index];
  struct stat status {};
  if (file.empty()) {
    inputs.fd = 0;
    if (::fstat(0, &status) != 0) status = {};
  } else {
    inputs.fd = open_input_file(file, &status);
    inputs.fd_owned = true;
  }
  inputs.fd_size = regular_file_size(status);
  if (is_guarded(status, output)) fail_open(6413, output.name);
}

void refuse_guarded_input(int input_fd, const GuardedOutput& output) {
  struct stat status {};
  if (::fstat(input_fd, &status) == 0 && is_guarded(status, output)) {
    fail_open(6413, output.name);
  }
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
    fail_open(6413, name);
  }
  if (S_ISDIR(output_status.st_mode)) {
    ::close(fd);
    fail_open(6415, name);
  }
  if (replaceable(fd, output_status)) {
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
