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

// Makes the folder `path`, a part of `folder`, where it is missing, and notes it when this
// run made it; a failure is reported as the whole folder's.
void make_one_folder(const std::string& path, const std::string& folder, MadeFolders& made) {
  if (is_folder(path)) return;
  int made_now = 0;
  {
    SignalsBlocked blocked;  // made and registered, with no signal in between
    made_now = ::mkdir(path.c_str(), 0777);
    if (made_now == 0) {
      made.paths.push_back(path);
      made.removal_slots.push_back(register_folder_removal(path.c_str()));
    }
  }
  if (made_now == 0) return;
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
  throw open_error(error_number, folder);
}

}  // namespace

MadeFolders::MadeFolders(MadeFolders&& other) noexcept
    : paths(std::exchange(other.paths, {})),
      removal_slots(std::exchange(other.removal_slots, {})) {}

MadeFolders::~MadeFolders() {
  // The deepest first; a folder that is not empty (someone else's files) stays.
  for (std::size_t i = paths.size(); i-- > 0;) ::rmdir(paths[i].c_str());
  keep_made_folders(*this);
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

MadeFolders make_export_folder(const std::string& folder) {
  if (folder.empty() || folder.find('\0') != std::string::npos) {
    throw open_error(kErrorIllegalFileName, folder);
  }
  MadeFolders made;
  // Each folder on the way, from the top down.
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    if (folder[slash - 1] != '/') make_one_folder(folder.substr(0, slash), folder, made);
  }
  std::string whole = folder;
  while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
  make_one_folder(whole, folder, made);
  return made;
}

}  // namespace saotables
