#include "export/export_folder.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "core/run_error.hpp"
#include "core/system_errors.hpp"

namespace saotables {

namespace {

[[noreturn]] void fail_open(int error_number, const std::string& path) {
  throw make_error(open_error_number(error_number), "OPEN", path, path);
}

bool is_folder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Makes the folder `path`, a part of `folder`; a failure is reported as the whole folder's.
void make_one_folder(const std::string& path, const std::string& folder) {
  if (is_folder(path)) return;
  if (::mkdir(path.c_str(), 0777) == 0) return;
  const int error_number = errno;
  if (error_number == EEXIST && is_folder(path)) return;  // made meanwhile by another run
  if (error_number == EEXIST || error_number == ENOTDIR) {
    // A file where a folder should be.
    RunError error = make_error(kErrorIsDirectory, "OPEN", folder, folder);
    error.message = path == folder
                        ? "file is not a directory: the export folder is a file"
                        : "file is not a directory: " + path + " above the export folder is a file";
    throw error;
  }
  fail_open(error_number, folder);
}

}  // namespace

std::string export_path(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

void make_export_folder(const std::string& folder) {
  if (folder.empty() || folder.find('\0') != std::string::npos) {
    throw make_error(kErrorIllegalFileName, "OPEN", folder, folder);
  }
  // Each folder on the way, from the top down.
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    if (folder[slash - 1] != '/') make_one_folder(folder.substr(0, slash), folder);
  }
  make_one_folder(folder, folder);
}

}  // namespace saotables
