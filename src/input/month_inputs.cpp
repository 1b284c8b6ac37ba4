/*
 * Turns the names given to a run into a packed list of inputs and opens them one at a time.
 * open_month_inputs fills the list through add_named_input, which adds a file directly and sends a
 * folder to add_folder, recursing where asked; then it tries to leave input 0 open. From there
 * open_input_at or take_input_at moves to another input, closing the one before. They share the
 * MonthInputs struct, which closes the descriptors it owns when destroyed. The guard functions
 * compare files by identity, not by path, so that an input reached by another name is still
 * recognised as a file the run writes.
 */
#include "input/month_inputs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/file_identity.hpp"
#include "core/run_error.hpp"
#include "core/system_errors.hpp"
#include "input/input_files.hpp"
#include "input/input_folder.hpp"
#include "input/listed_folders.hpp"

namespace saotables {

namespace {

constexpr std::string_view kStandardInputName = "stdin";

void close_input(MonthInputs& inputs) {
  // Descriptor 0 is taken without ownership, so standard input stays open here. The fields are
  // reset so that a second call, such as the destructor's, closes nothing twice.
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
  // The entry takes the offset before the name is appended: after "a.sao" at 0, with its NUL, the
  // next name starts at 6.
  inputs.entries.push_back({folder, static_cast<std::uint32_t>(inputs.names.size())});
  inputs.names.append(name);
  inputs.names.push_back('\0');
}

// Keeps the path of a folder whose files are among the inputs; returns its index.
std::uint32_t add_folder_path(MonthInputs& inputs, std::string_view path) {
  // For "/" this leaves "", and input_path's own "/" then gives "/a.sao" rather than "//a.sao".
  if (path.ends_with('/')) path.remove_suffix(1);
  inputs.folders.push_back(static_cast<std::uint32_t>(inputs.folder_paths.size()));
  inputs.folder_paths.append(path);
  inputs.folder_paths.push_back('\0');
  return static_cast<std::uint32_t>(inputs.folders.size() - 1);
}

// Opens the subfolder `name` of the open folder fd, to be listed as `path`; one listed before
// (through a loop of links, or a second way into it) is F6409 naming `path`.
int open_subfolder(int fd, const char* name, const std::string& path, ListedFolders& listed) {
  const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat status {};
  if (sub < 0 || ::fstat(sub, &status) != 0) {
    const int number = open_error_number(errno);
    if (sub >= 0) ::close(sub);
    throw open_error(number, path);
  }
  if (!listed.insert(identity_of(status))) {
    ::close(sub);
    throw open_error(open_error_number(ELOOP), path);
  }
  return sub;
}

// The folder open as fd (closed here), listed into the inputs as `path`; with `recursive` its
// subfolders too, at any depth, in the byte order of the paths below it. Only the names of its
// files are kept, and the folder itself only when it has some: the names of its subfolders
// live while they are listed. `listed` holds the folders listed so far, to find a folder that
// is reached again. `before` (when set) runs before each folder is listed. Returns the number
// of files listed.
std::size_t add_folder(MonthInputs& inputs, int fd, const std::string& path, bool recursive,
                       ListedFolders& listed, const std::function<void()>& before) {
  std::string listing;
  std::vector<std::uint32_t> offsets;
  try {
    if (before) before();
    list_sao_files(fd, path, listing, offsets, recursive);
  } catch (...) {
    ::close(fd);
    throw;
  }
  std::uint32_t folder = MonthInputs::kNamedFile;  // none kept yet
  std::size_t files = 0;
  try {
    for (const std::uint32_t offset : offsets) {
      std::string_view entry(listing.c_str() + offset);
      if (!entry.ends_with('/')) {
        // The path is added with the folder's first file, so a folder holding only subfolders
        // takes no index. A subfolder with files, listed before that file, gets the lower index.
        if (folder == MonthInputs::kNamedFile) folder = add_folder_path(inputs, path);
        add_entry(inputs, folder, entry);
        ++files;
        continue;
      }
      entry.remove_suffix(1);
      // Overwrites the "/" that marks a subfolder in the listing; entry still points into that
      // string, so entry.data() becomes the bare name ended by a NUL.
      listing[offset + entry.size()] = '\0';  // the name alone, for openat
      std::string sub_path = path.ends_with('/') ? path.substr(0, path.size() - 1) : path;
      sub_path.append("/").append(entry);
      // fd stays open during the recursion, as each subfolder is opened relative to it, so a tree
      // takes one descriptor for each level of depth.
      const int sub = open_subfolder(fd, entry.data(), sub_path, listed);
      files += add_folder(inputs, sub, sub_path, recursive, listed, before);
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return files;
}

// The input `name`: a folder is listed, a file added; the first input stays open when
// `keep_open` (any other is only looked up); `before` runs before each folder is listed.
void add_named_input(MonthInputs& inputs, const std::string& name, bool keep_open,
                     bool recursive, FirstOpening first, const std::function<void()>& before) {
  // c_str() would end at the NUL and lead to another file than the one named.
  if (name.find('\0') != std::string::npos) throw open_error(kErrorIllegalFileName, name);
  struct stat status {};
  int fd = -1;
  if (keep_open) {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    // Only a file that stat can find is left to the reading; a missing name, or a folder that
    // can't be opened, still fails here.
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
  ListedFolders listed;
  // The top folder counts as listed, so a link leading back to it is caught. The set lives for
  // this one name: a folder given twice is listed twice.
  listed.insert(identity_of(status));
  if (add_folder(inputs, fd, name, recursive, listed, before) == 0) fail_without_sao_files(name);
}

const char* entry_name(const MonthInputs& inputs, std::size_t index) {
  return inputs.names.c_str() + inputs.entries[index].name;
}

}  // namespace

// The descriptors are taken out of other, whose destructor would otherwise close them under the
// new owner.
MonthInputs::MonthInputs(MonthInputs&& other) noexcept
    : folder_paths(std::move(other.folder_paths)),
      folders(std::move(other.folders)),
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
      // The list is empty only at the first name, since each name adds an entry or throws.
      add_named_input(inputs, name, inputs.entries.empty(), recursive, first, before_each_folder);
    }
  }
  if (names.empty()) add_entry(inputs, MonthInputs::kStandardInput, "");
  // Already open only when the first name was no folder but a file. For a folder or standard
  // input, input 0 is opened below, with an empty guard that matches nothing.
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
    path.assign(folder_path(inputs, entry.folder)).append("/").append(entry_name(inputs, index));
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
  // Devices are left out, so a run may read and write the same terminal.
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
    // A failing fstat is no error for standard input: the size and the guard check go on with a
    // zeroed status.
    if (::fstat(0, &status) != 0) status = {};
  } else if (entry.folder == MonthInputs::kNamedFile) {
    close_folder(inputs);
    inputs.fd = open_input_file(entry_name(inputs, index), &status);
    inputs.fd_owned = true;
  } else {
    // Inputs of one folder in a row share its descriptor. open_folder is set only after the open
    // succeeds, so a failure leaves no folder marked as open and a later input tries again.
    if (inputs.open_folder != entry.folder) {
      close_folder(inputs);
      const char* folder = folder_path(inputs, entry.folder);
      // The root is kept as "", which open would not accept.
      inputs.folder_fd =
          ::open(*folder == '\0' ? "/" : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (inputs.folder_fd < 0) throw open_error(open_error_number(errno), folder);
      inputs.open_folder = entry.folder;
    }
    inputs.fd = open_input_file_at(inputs.folder_fd, entry_name(inputs, index), inputs.path,
                                   &status);
    inputs.fd_owned = true;
  }
  inputs.fd_size = regular_file_size(status);
  // When this throws, inputs already holds the descriptor, so the next close_input, at the latest
  // the destructor's, closes it if it is owned.
  if (const std::string* name = guarded_name(status, output)) {
    throw open_error(kErrorFileAlreadyOpen, *name);
  }
}

void take_input_at(MonthInputs& inputs, std::size_t index, int fd, long long size) {
  close_input(inputs);
  inputs.fd = fd;
  // With -1 there is nothing to close. The open folder is left alone, so that open_input_at can go
  // on using it.
  inputs.fd_owned = fd >= 0;
  inputs.fd_size = size;
  inputs.open_index = index;
  input_path(inputs, index, inputs.path);
}

}  // namespace saotables
