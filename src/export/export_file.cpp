/*
 * Creates the export folder and writes single files with POSIX calls, turning errno values into
 * numbered OPEN and WRITE errors. The order of use is make_export_folder, then an ExportFile, its
 * writes and commit(). Only commit() reports a failing close; the destructor closes silently.
 */
#include "export/export_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/run_error.hpp"
#include "report/checked_write.hpp"

namespace saotables {

namespace {

// The OPEN error number of a failure of mkdir(2) or open(2).
int open_failure_number(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
    case EEXIST:
      return 6416;
    case EACCES:
    case EPERM:
    case EROFS:
      return 6414;
    case EISDIR:
      return 6415;
    case ENAMETOOLONG:
    case ELOOP:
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

[[noreturn]] void fail_open(int error_number, const std::string& path) {
  throw make_error(open_failure_number(error_number), "OPEN", path, path);
}

// stat follows symbolic links, so a link to a folder counts as one.
bool is_folder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void make_one_folder(const std::string& path) {
  if (is_folder(path)) return;
  if (::mkdir(path.c_str(), 0777) == 0) return;
  // Saved at once, because the stat inside is_folder may overwrite errno.
  const int error_number = errno;
  if (error_number == EEXIST && is_folder(path)) return;  // made meanwhile by another run
  // The name exists but is no folder, hence ENOTDIR.
  fail_open(error_number == EEXIST ? ENOTDIR : error_number, path);
}

}  // namespace

std::string export_path(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

void make_export_folder(const std::string& folder) {
  // A NUL inside the name would cut the path short at c_str().
  if (folder.empty() || folder.find('\0') != std::string::npos) {
    throw make_error(6409, "OPEN", folder, folder);
  }
  // Each folder on the way, from the top down.
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    // Skips the empty part between doubled slashes. "/a/b" makes "/a" here and "/a/b" below.
    if (folder[slash - 1] != '/') make_one_folder(folder.substr(0, slash));
  }
  make_one_folder(folder);
}

ExportFile::ExportFile(const std::string& folder, std::string_view name)
    : path_(export_path(folder, name)) {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) fail_open(errno, path_);
}

ExportFile::~ExportFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ExportFile::write(std::string_view bytes) { write_all_bytes(fd_, bytes, path_); }

void ExportFile::commit() {
  const int fd = fd_;
  // Cleared before the close, so the destructor does not close the descriptor a second time when
  // this throws.
  fd_ = -1;
  if (::close(fd) != 0) throw make_error(write_error_number(errno), "WRITE", path_, path_);
}

}  // namespace saotables
