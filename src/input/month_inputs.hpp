// The inputs of a run: the files the names given stand for, in reading order, opened one at a
// time. A folder stands for its SAO files (input/input_folder.hpp); they are kept as the folder
// and their bare names, packed in one string, so that thousands of them take little memory,
// and opened relative to the open folder. Only folders with files are kept, and of the
// folders listed under -r only their device and inode (input/listed_folders.hpp).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_identity.hpp"

namespace saotables {

struct MonthInputs {
  // Input i: folder_path(entries[i].folder) + "/" + the name at entries[i].name in `names`; a
  // named file's whole path is its name (folder kNamedFile); standard input has kStandardInput.
  static constexpr std::uint32_t kNamedFile = UINT32_MAX - 1;
  static constexpr std::uint32_t kStandardInput = UINT32_MAX;
  struct Entry {
    std::uint32_t folder = kNamedFile;
    std::uint32_t name = 0;
  };
  // Folder k's path at folders[k] in `folder_paths`, as given, without a last "/" ("" for the
  // root), ended by a NUL byte.
  std::string folder_paths;
  std::vector<std::uint32_t> folders;
  std::string names;  // each name ended by a NUL byte
  std::vector<Entry> entries;

  int fd = -1;                // the open input: input 0 until the reading moves on
  std::string path;           // its input_path (the string is reused from file to file)
  bool fd_owned = false;      // closed when the next is opened or at the end (not stdin)
  long long fd_size = 0;      // regular_file_size of the open input
  std::size_t open_index = 0; // the index of the open input
  int folder_fd = -1;         // the open folder of the input being read, when it has one
  std::uint32_t open_folder = kNamedFile;  // its index in folders

  MonthInputs() = default;
  MonthInputs(const MonthInputs&) = delete;
  MonthInputs& operator=(const MonthInputs&) = delete;
  MonthInputs(MonthInputs&& other) noexcept;
  MonthInputs& operator=(MonthInputs&&) = delete;
  ~MonthInputs();
};

// What the name "-" stands for among the inputs: standard input (the options), or a file of
// that name (the dialogue).
enum class InputDash { file_name, standard_input };

// The inputs the names stand for: a file itself, a folder its SAO files, "-" standard input
// with InputDash::standard_input; no name at all is standard input. The first input is opened
// here, so that its open error comes now, and every other name is looked up (a missing one is
// F6416) and folders are listed (one without SAO files is F6416 naming it); the files are
// opened when they are read. With `recursive` a folder stands also for the SAO files of its
// subfolders, at any depth, in byte order of their paths below it; folders whose names begin
// with "." are not looked into, a link to a folder is followed, and a folder met again (a
// loop of links) is F6409 naming the path that leads to it.
// With FirstOpening::left_to_reading a first input that exists but cannot be opened is left
// closed (fd -1) for the reading to open, and to fail on, in its turn.
// `before_each_folder`, when set, runs before each folder is listed (what it throws ends the
// listing there, with every folder opened so far closed): a caller that must answer while a
// tree of many folders without files is listed, as an interrupt waits to be seen, sees one
// at least every folder.
enum class FirstOpening : unsigned char { ends_the_run, left_to_reading };
MonthInputs open_month_inputs(const std::vector<std::string>& names, InputDash dash,
                              bool recursive = false,
                              FirstOpening first = FirstOpening::ends_the_run,
                              const std::function<void()>& before_each_folder = {});

std::size_t input_count(const MonthInputs& inputs);

// The path of folder `folder` of the inputs, as given, without a last "/" ("" for the root).
inline const char* folder_path(const MonthInputs& inputs, std::uint32_t folder) {
  return inputs.folder_paths.c_str() + inputs.folders[folder];
}

// The path of input `index` as error reports name it; "stdin" for standard input.
std::string input_path(const MonthInputs& inputs, std::size_t index);
void input_path(const MonthInputs& inputs, std::size_t index, std::string& path);

// The files a run writes (the tables, the exports), as the inputs must not be any of them
// (made by the driver, which opens the outputs); nothing is guarded for a device or a file
// that does not exist yet.
struct GuardedOutput {
  struct File {
    std::string name;  // as the F6413 report names it
    FileIdentity identity;
  };
  std::vector<File> files;
};

// Adds the file `name` leads to (through links), when it exists and is a regular file.
void guard_file(GuardedOutput& guard, const std::string& name);

// Adds the file of this status under `name`, when it is a regular file.
void guard_status(GuardedOutput& guard, const std::string& name, const struct stat& status);

// The name of the written file that a file of this status is; nullptr when it is none.
const std::string* guarded_name(const struct stat& status, const GuardedOutput& output);

// Whether a file of this status is one of the written files.
bool is_guarded(const struct stat& status, const GuardedOutput& output);

// F6413 naming the written file when input_fd is one of them.
void refuse_guarded_input(int input_fd, const GuardedOutput& output);

// Takes the open input's size anew (input 0 may have been opened long before it is read).
void refresh_input_size(MonthInputs& inputs);

// Closes the open input and opens input `index` in its place. Besides the open errors, a
// directory is F6415 and a written file F6413 (naming it).
void open_input_at(MonthInputs& inputs, std::size_t index, const GuardedOutput& output);

// Closes the open input and takes input `index`, opened ahead of time as fd (closed with the
// inputs; -1 when the file was read whole), in its place; size is its regular_file_size.
void take_input_at(MonthInputs& inputs, std::size_t index, int fd, long long size);

}  // namespace saotables
