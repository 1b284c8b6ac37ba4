#include "export/export_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/removal_on_signal.hpp"
#include "core/run_error.hpp"
#include "core/system_errors.hpp"

namespace saotables {

namespace {

bool is_folder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// What a failure to make a folder is reported as: the export folder's, or the file's that is
// to go into the folder.
struct FolderReport {
  const std::string& named;  // the export folder, or the file
  bool for_file;
};

// The report of a folder on the way that could not be made.
[[noreturn]] void fail_folder(const std::string& path, int error_number,
                              const FolderReport& report) {
  const std::string& named = report.named;
  struct stat status {};
  const bool dangling = error_number == EEXIST && ::stat(path.c_str(), &status) != 0;
  if (report.for_file && (error_number == ENOENT || dangling)) {
    // A link to no folder, or a folder on the way that went away.
    RunError error = make_error(kErrorFileNotFound, "OPEN", named, named);
    error.message = "file not found: no such folder " + path;
    throw error;
  }
  if (error_number == EEXIST || error_number == ENOTDIR) {
    // A file where a folder should be.
    RunError error = make_error(kErrorIsDirectory, "OPEN", named, named);
    if (report.for_file) {
      error.message = "file is not a directory: " + path + " is not a folder";
    } else {
      error.message = path == named ? "file is not a directory: the export folder is a file"
                                    : "file is not a directory: " + path +
                                          " above the export folder is a file";
    }
    throw error;
  }
  throw open_error(error_number, named);
}

// Makes the folder `path`, a part of the folder wanted, where it is missing, and notes it when
// this run made it; a failure is reported as the report says.
void make_one_folder(const std::string& path, const FolderReport& report, MadeFolders& made) {
  if (is_folder(path)) return;
  int made_now = 0;
  {
    const RemovalTableLock held;  // made and registered, as a signal's handler sees them
    made_now = ::mkdir(path.c_str(), 0777);
    if (made_now == 0) {
      made.paths.push_back(path);
      made.removal_slots.push_back(register_folder_removal(held, path.c_str()));
    }
  }
  if (made_now == 0) return;
  const int error_number = errno;
  if (error_number == EEXIST && is_folder(path)) return;  // made meanwhile by another run
  fail_folder(path, error_number, report);
}

}  // namespace

MadeFolders::MadeFolders(MadeFolders&& other) noexcept
    : paths(std::exchange(other.paths, {})),
      removal_slots(std::exchange(other.removal_slots, {})) {}

MadeFolders::~MadeFolders() { keep_folders_in_use(*this); }

void keep_folders_in_use(MadeFolders& made) noexcept {
  // The deepest first; a folder that is not empty (a file of the run's, or someone else's)
  // stays.
  for (std::size_t i = made.paths.size(); i-- > 0;) ::rmdir(made.paths[i].c_str());
  keep_made_folders(made);
}

void keep_made_folders(MadeFolders& made) noexcept {
  for (const int slot : made.removal_slots) unregister_removal(slot);
  made.removal_slots.clear();
  made.paths.clear();
}

std::string export_path(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

namespace {

// Each folder on the way to `folder`, from the top down.
MadeFolders make_folders(const std::string& folder, const FolderReport& report) {
  if (folder.empty() || folder.find('\0') != std::string::npos) {
    throw open_error(kErrorIllegalFileName, report.named);
  }
  MadeFolders made;
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    if (folder[slash - 1] != '/') make_one_folder(folder.substr(0, slash), report, made);
  }
  std::string whole = folder;
  while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
  make_one_folder(whole, report, made);
  return made;
}

}  // namespace

MadeFolders make_export_folder(const std::string& folder) {
  return make_folders(folder, FolderReport{folder, false});
}

MadeFolders make_folders_of_file(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos || slash == 0) return {};
  return make_folders(name.substr(0, slash), FolderReport{name, true});
}

}  // namespace saotables
