#include "run/output_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "core/run_error.hpp"
#include "export/export_folder.hpp"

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

// Where a name leads: its file where it exists, else its path made absolute and plain.
struct Place {
  bool found = false;
  struct stat status {};
  std::string path;
};

Place place_of(const std::string& name) {
  Place place;
  place.found = ::stat(name.empty() ? "." : name.c_str(), &place.status) == 0;
  std::error_code ignored;
  place.path = std::filesystem::absolute(name.empty() ? "." : name, ignored).lexically_normal();
  while (place.path.size() > 1 && place.path.back() == '/') place.path.pop_back();
  return place;
}

// Where one of them is not there yet, its path is where it will be once its folders are made
// ("DIR/new/.." is DIR).
bool same_place(const Place& a, const Place& b) {
  if (a.found && b.found) return same_file(a.status, b.status);
  return a.path == b.path;
}

[[noreturn]] void fail_in_export_folder(const std::string& name, std::string_view what) {
  RunError error = make_error(kErrorFileAlreadyOpen, "OPEN", name, name);
  error.message += what;
  throw error;
}

}  // namespace

void refuse_output_in_export_folder(const std::string& output_name, const std::string& folder,
                                    const std::vector<std::string>& export_names) {
  if (device_of_name(output_name) != OutputDevice::file) return;
  const Place output = place_of(output_name);
  const Place export_folder = place_of(folder);
  if (same_place(output, export_folder)) {
    fail_in_export_folder(output_name, ": the output file is the export folder");
  }
  const std::filesystem::path output_path(output_name);
  const std::string base = output_path.filename();
  const bool named_as_export =
      std::find(export_names.begin(), export_names.end(), base) != export_names.end();
  if (named_as_export && same_place(place_of(output_path.parent_path()), export_folder)) {
    fail_in_export_folder(output_name, ": the output file is a file of the export");
  }
  if (!output.found) return;
  for (const std::string& export_name : export_names) {
    struct stat status {};
    const std::string path = export_path(folder, export_name);
    if (::stat(path.c_str(), &status) == 0 && same_file(status, output.status)) {
      fail_in_export_folder(output_name, ": the output file is a file of the export");
    }
  }
}

OutputFile open_output_file(const std::string& name, Console& console, int input_fd) {
  const OutputDevice device = device_of_name(name);
  if (device != OutputDevice::file) return make_output_file(-1, name, device, &console);
  check_name(name);
  struct stat input_status {};
  const bool input_known = ::fstat(input_fd, &input_status) == 0;
  struct stat found {};
  if (::stat(name.c_str(), &found) == 0 && !S_ISREG(found.st_mode) && !S_ISDIR(found.st_mode)) {
    if (input_known && same_file(found, input_status)) fail_open(kErrorFileAlreadyOpen, name);
    const int standard_fd = standard_stream_of(found);
    if (standard_fd >= 0) return standard_stream_output(standard_fd, name, console);
    // A pipe, a FIFO, a device: for writing only, so that a reader going away ends the run.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) fail_open(open_error_number(errno), name);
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
  if (fd < 0) fail_open(open_error_number(errno), name);
  struct stat output_status {};
  if (::fstat(fd, &output_status) == 0 && input_known && same_file(output_status, input_status)) {
    ::close(fd);
    fail_open(kErrorFileAlreadyOpen, name);
  }
  if (S_ISDIR(output_status.st_mode)) {
    ::close(fd);
    fail_open(kErrorIsDirectory, name);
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

GuardedOutput guard_of(const OutputFile& output) {
  GuardedOutput guard;
  // The output's regular file on disk when it exists: the file the pages will take the place
  // of (not the new file a replacement writes them to first), or the file they are written into.
  struct stat status {};
  const bool replacing = output.replacement && !output.replacement->direct;
  const bool found = replacing ? ::stat(output.replacement->target.c_str(), &status) == 0
                               : output.device == OutputDevice::file && output.fd >= 0 &&
                                     ::fstat(output.fd, &status) == 0;
  if (found) guard_status(guard, output.name, status);
  return guard;
}

bool is_standard_stream(const std::string& name) { return name.empty() || name == "-"; }

OutputFile standard_output_file(int fd, Console& pages) {
  OutputFile output = make_output_file(fd, "stdout", OutputDevice::file, &pages);
  output.old_content_discarded = true;
  return output;
}

}  // namespace saotables
