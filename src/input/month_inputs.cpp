#include "input/month_inputs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_set>
#include <utility>

#include "core/file_identity.hpp"
#include "core/run_error.hpp"
#include "core/system_errors.hpp"
#include "input/input_files.hpp"
#include "input/input_folder.hpp"

namespace saotables {

namespace {

constexpr std::string_view kStandardInputName = "stdin";

// The folders listed so far, by device and inode: one met again is found at once, however
// many there are (a tree of 200,000 folders took 16 s of searching a list).
struct FolderIdHash {
  std::size_t operator()(const FileIdentity& id) const noexcept {
    return std::hash<ino_t>{}(id.inode) ^ (std::hash<dev_t>{}(id.device) * 0x9e3779b97f4a7c15U);
  }
};
using ListedFolders = std::unordered_set<FileIdentity, FolderIdHash>;

void close_input(MonthInputs& inputs) {
  if (inputs.fd_owned && inputs.fd >= 0) ::close(inputs.fd);
  inputs.fd = -1;
  inputs.fd_owned = false;
  inputs.fd_size = 0;
}

void close_folder(MonthInputs& inputs) {
  if (inputs.folder_fd >= 0) ::close(inputs.folder_fd);
  inputs.folder_fd = -1;
  inputs.open_folder = MonthInputs::kNamedFile;
}

void add_entry(MonthInputs& inputs, std::uint32_t folder, std::string_view name) {
  inputs.entries.push_back({folder, static_cast<std::uint32_t>(inputs.names.size())});
  inputs.names.append(name);
  inputs.names.push_back('\0');
}

// The folder open as fd (closed here), listed into the inputs; with `recursive` its
// subfolders too, at any depth, in the byte order of the paths below it. `listed` holds the
// folders listed so far, to find a folder that is reached again (through a loop of links).
// `before` (when set) runs before each folder is listed. Returns the number of files listed.
std::size_t add_folder(MonthInputs& inputs, int fd, const std::string& name, bool recursive,
                       ListedFolders& listed,
                       const std::function<void()>& before) {
  const auto folder = static_cast<std::uint32_t>(inputs.folders.size());
  inputs.folders.push_back(name.ends_with('/') ? name.substr(0, name.size() - 1) : name);
  std::vector<std::uint32_t> offsets;
  try {
    if (before) before();
    list_sao_files(fd, name, inputs.names, offsets, recursive);
  } catch (...) {
    ::close(fd);
    throw;
  }
  std::size_t files = 0;
  for (const std::uint32_t offset : offsets) {
    const std::string_view entry(inputs.names.c_str() + offset);
    if (!entry.ends_with('/')) {
      inputs.entries.push_back({folder, offset});
      ++files;
      continue;
    }
    const std::string path = inputs.folders[folder] + "/" + std::string(entry.substr(0, entry.size() - 1));
    const int sub = ::openat(fd, std::string(entry.substr(0, entry.size() - 1)).c_str(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    if (sub < 0 || ::fstat(sub, &status) != 0) {
      const int number = open_error_number(errno);
      if (sub >= 0) ::close(sub);
      ::close(fd);
      throw open_error(number, path);
    }
    if (!listed.insert(identity_of(status)).second) {
      ::close(sub);
      ::close(fd);
      throw open_error(open_error_number(ELOOP), path);
    }
    try {
      files += add_folder(inputs, sub, path, recursive, listed, before);
    } catch (...) {
      ::close(fd);
      throw;
    }
  }
  ::close(fd);
  return files;
}

// The input `name`: a folder is listed, a file added; the first input stays open when
// `keep_open` (any other is only looked up); `before` runs before each folder is listed.
void add_named_input(MonthInputs& inputs, const std::string& name, bool keep_open,
                     bool recursive, FirstOpening first, const std::function<void()>& before) {
  if (name.find('\0') != std::string::npos) throw open_error(kErrorIllegalFileName, name);
  struct stat status {};
  int fd = -1;
  if (keep_open) {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && first == FirstOpening::left_to_reading && ::stat(name.c_str(), &status) == 0 &&
        !S_ISDIR(status.st_mode)) {
      add_entry(inputs, MonthInputs::kNamedFile, name);  // the reading opens it
      return;
    }
    if (fd < 0) throw open_error(open_error_number(errno), name);
    if (::fstat(fd, &status) != 0) {
      const int number = open_error_number(errno);
      ::close(fd);
      throw open_error(number, name);
    }
  } else if (::stat(name.c_str(), &status) != 0) {
    throw open_error(open_error_number(errno), name);
  }
  if (!S_ISDIR(status.st_mode)) {
    add_entry(inputs, MonthInputs::kNamedFile, name);
    if (keep_open) {
      inputs.fd = fd;
      inputs.fd_owned = true;
      inputs.fd_size = regular_file_size(status);
    }
    return;
  }
  if (fd < 0) fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw open_error(open_error_number(errno), name);
  ListedFolders listed{identity_of(status)};
  if (add_folder(inputs, fd, name, recursive, listed, before) == 0) fail_without_sao_files(name);
}

const char* entry_name(const MonthInputs& inputs, std::size_t index) {
  return inputs.names.c_str() + inputs.entries[index].name;
}

}  // namespace

MonthInputs::MonthInputs(MonthInputs&& other) noexcept
    : folders(std::move(other.folders)),
      names(std::move(other.names)),
      entries(std::move(other.entries)),
      fd(std::exchange(other.fd, -1)),
      path(std::move(other.path)),
      fd_owned(std::exchange(other.fd_owned, false)),
      fd_size(other.fd_size),
      open_index(other.open_index),
      folder_fd(std::exchange(other.folder_fd, -1)),
      open_folder(other.open_folder) {}

MonthInputs::~MonthInputs() {
  close_input(*this);
  close_folder(*this);
}

MonthInputs open_month_inputs(const std::vector<std::string>& names, InputDash dash,
                              bool recursive, FirstOpening first,
                              const std::function<void()>& before_each_folder) {
  MonthInputs inputs;
  for (const std::string& name : names) {
    if (dash == InputDash::standard_input && name == "-") {
      add_entry(inputs, MonthInputs::kStandardInput, "");
    } else {
      add_named_input(inputs, name, inputs.entries.empty(), recursive, first, before_each_folder);
    }
  }
  if (names.empty()) add_entry(inputs, MonthInputs::kStandardInput, "");
  if (inputs.fd >= 0) return inputs;
  try {
    open_input_at(inputs, 0, GuardedOutput{});
  } catch (const RunError&) {
    if (first == FirstOpening::ends_the_run) throw;
  }
  return inputs;
}

std::size_t input_count(const MonthInputs& inputs) { return inputs.entries.size(); }

void input_path(const MonthInputs& inputs, std::size_t index, std::string& path) {
  const MonthInputs::Entry& entry = inputs.entries[index];
  if (entry.folder == MonthInputs::kStandardInput) {
    path.assign(kStandardInputName);
  } else if (entry.folder == MonthInputs::kNamedFile) {
    path.assign(entry_name(inputs, index));
  } else {
    path.assign(inputs.folders[entry.folder]).append("/").append(entry_name(inputs, index));
  }
}

std::string input_path(const MonthInputs& inputs, std::size_t index) {
  std::string path;
  input_path(inputs, index, path);
  return path;
}

const std::string* guarded_name(const struct stat& status, const GuardedOutput& output) {
  const FileIdentity identity = identity_of(status);
  for (const GuardedOutput::File& file : output.files) {
    if (file.identity == identity) return &file.name;
  }
  return nullptr;
}

bool is_guarded(const struct stat& status, const GuardedOutput& output) {
  return guarded_name(status, output) != nullptr;
}

void guard_status(GuardedOutput& guard, const std::string& name, const struct stat& status) {
  if (S_ISREG(status.st_mode)) guard.files.push_back({name, identity_of(status)});
}

void guard_file(GuardedOutput& guard, const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) == 0) guard_status(guard, name, status);
}

void refuse_guarded_input(int input_fd, const GuardedOutput& output) {
  struct stat status {};
  if (::fstat(input_fd, &status) != 0) return;
  if (const std::string* name = guarded_name(status, output)) {
    throw open_error(kErrorFileAlreadyOpen, *name);
  }
}

void refresh_input_size(MonthInputs& inputs) {
  struct stat status {};
  inputs.fd_size = ::fstat(inputs.fd, &status) == 0 ? regular_file_size(status) : 0;
}

void open_input_at(MonthInputs& inputs, std::size_t index, const GuardedOutput& output) {
  close_input(inputs);
  const MonthInputs::Entry& entry = inputs.entries[index];
  inputs.open_index = index;
  input_path(inputs, index, inputs.path);
  struct stat status {};
  if (entry.folder == MonthInputs::kStandardInput) {
    inputs.fd = 0;
    if (::fstat(0, &status) != 0) status = {};
  } else if (entry.folder == MonthInputs::kNamedFile) {
    close_folder(inputs);
    inputs.fd = open_input_file(entry_name(inputs, index), &status);
    inputs.fd_owned = true;
  } else {
    if (inputs.open_folder != entry.folder) {
      close_folder(inputs);
      const std::string& folder = inputs.folders[entry.folder];
      inputs.folder_fd =
          ::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (inputs.folder_fd < 0) throw open_error(open_error_number(errno), folder);
      inputs.open_folder = entry.folder;
    }
    inputs.fd = open_input_file_at(inputs.folder_fd, entry_name(inputs, index), inputs.path,
                                   &status);
    inputs.fd_owned = true;
  }
  inputs.fd_size = regular_file_size(status);
  if (const std::string* name = guarded_name(status, output)) {
    throw open_error(kErrorFileAlreadyOpen, *name);
  }
}

void take_input_at(MonthInputs& inputs, std::size_t index, int fd, long long size) {
  close_input(inputs);
  inputs.fd = fd;
  inputs.fd_owned = fd >= 0;
  inputs.fd_size = size;
  inputs.open_index = index;
  input_path(inputs, index, inputs.path);
}

}  // namespace saotables
