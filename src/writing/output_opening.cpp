#include "writing/output_opening.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/run_error.hpp"
#include "core/file_identity.hpp"

namespace saotables {

namespace {

void check_name(const std::string& name) {
  if (name.find('\0') != std::string::npos) throw open_error(kErrorIllegalFileName, name);
}

// Whether the existing file open as fd is replaced by a new one rather than written in place:
// a regular file this process may write and owns, with no other name (a hard link would keep
// the old tables), and not mounted on its own (renamable).
bool replaceable(int fd, const struct stat& status, const std::string& name) {
  if (!S_ISREG(status.st_mode) || status.st_nlink != 1 || status.st_uid != ::geteuid() ||
      !renamable(name)) {
    return false;
  }
  return (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;  // else today's F6421
}

// The standard output (1) or error (2) that is the file of this status; -1 for neither.
int standard_stream_of(const struct stat& status) {
  for (int standard_fd : {1, 2}) {
    struct stat standard_status {};
    if (::fstat(standard_fd, &standard_status) == 0 && same_file(standard_status, status)) {
      return standard_fd;
    }
  }
  return -1;
}

// The process's own standard output or error, written through its descriptor as it was
// opened: a file opened for appending keeps what it holds.
OutputFile standard_stream_output(int standard_fd, const std::string& name, Console& console) {
  OutputFile file = make_output_file(standard_fd, name, OutputDevice::file, &console);
  file.old_content_discarded = true;
  return file;
}

}  // namespace

OutputFile open_output_file(const std::string& name, Console& console, int input_fd,
                            DeviceNames devices) {
  const OutputDevice device =
      devices == DeviceNames::recognised ? device_of_name(name) : OutputDevice::file;
  if (device != OutputDevice::file) return make_output_file(-1, name, device, &console);
  check_name(name);
  struct stat input_status {};
  const bool input_known = ::fstat(input_fd, &input_status) == 0;
  struct stat found {};
  if (::stat(name.c_str(), &found) == 0 && !S_ISREG(found.st_mode) && !S_ISDIR(found.st_mode)) {
    if (input_known && same_file(found, input_status)) throw open_error(kErrorFileAlreadyOpen, name);
    const int standard_fd = standard_stream_of(found);
    if (standard_fd >= 0) return standard_stream_output(standard_fd, name, console);
    // A pipe, a FIFO, a device: for writing only, so that a reader going away ends the run.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw open_error(open_error_number(errno), name);
    return make_output_file(fd, name, device, &console);
  }
  int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // No file yet (or no folder: reported by the creation, as an open would).
    return make_replacing_output_file(begin_replacement(name), name);
  }
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  }
  if (fd < 0) throw open_error(open_error_number(errno), name);
  struct stat output_status {};
  if (::fstat(fd, &output_status) == 0 && input_known && same_file(output_status, input_status)) {
    ::close(fd);
    throw open_error(kErrorFileAlreadyOpen, name);
  }
  if (S_ISDIR(output_status.st_mode)) {
    ::close(fd);
    throw open_error(kErrorIsDirectory, name);
  }
  const int standard_fd = standard_stream_of(output_status);
  if (standard_fd >= 0) {
    ::close(fd);
    return standard_stream_output(standard_fd, name, console);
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

OutputFile standard_output_file(int fd, Console& pages) {
  OutputFile output = make_output_file(fd, "stdout", OutputDevice::file, &pages);
  output.old_content_discarded = true;
  return output;
}

void close_output_file(OutputFile& output) noexcept {
  if (!output.replacement && output.fd > 2) ::close(output.fd);
}

}  // namespace saotables
