// Opening the input and output files under the names the operator gave.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/system_errors.hpp"
#include "report/console.hpp"
#include "report/output_file.hpp"

namespace saotables {

// Opens an existing file for reading only; a missing file is F6416, a directory F6415.
// *status, when given, is the file's status.
int open_input_file(const std::string& name, struct stat* status = nullptr);

// The size of a regular file of this status, 0 for any other (its size tells nothing).
long long regular_file_size(const struct stat& status);

// The inputs of a run in reading order, one of them open at a time.
struct MonthInputs {
  std::vector<std::string> files;  // file paths; an empty one stands for standard input
  int fd = -1;                     // the open input: files[0] until the reading moves on
  bool fd_owned = false;           // closed when the next is opened or at the end (not stdin)
  long long fd_size = 0;           // regular_file_size of the open input
  MonthInputs() = default;
  MonthInputs(const MonthInputs&) = delete;
  MonthInputs& operator=(const MonthInputs&) = delete;
  MonthInputs(MonthInputs&& other) noexcept;
  MonthInputs& operator=(MonthInputs&&) = delete;
  ~MonthInputs();
};

// The name of an input in error reports.
std::string_view input_report_name(const std::string& file);

// The inputs the names stand for: a file itself, a folder its SAO files (see
// sao_files_in_folder), "-" standard input when dash_is_standard_input; no name at all is
// standard input. The first input is opened here, so that its open error comes now, and every
// other name is looked up (a missing one is F6416); files in folders are opened when read.
MonthInputs open_month_inputs(const std::vector<std::string>& names, bool dash_is_standard_input);

// The output file as the inputs must not be it; nothing is guarded for a device.
struct GuardedOutput {
  std::string name;
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
};
GuardedOutput guard_of(const OutputFile& output);

// F6413 naming the output when input_fd is the output's file.
void refuse_guarded_input(int input_fd, const GuardedOutput& output);

// Closes the open input and opens inputs.files[index] in its place. Besides the open errors, a
// directory is F6415 and the output file F6413 (naming the output).
void open_input_at(MonthInputs& inputs, std::size_t index, const GuardedOutput& output);

// Opens the output file under `name`, or takes the device the name names. A regular file (a
// new one included) is written as a replacement: a new file in its folder, created here so
// that every failure is reported now, renamed over the name when the pages are complete. A
// pipe, a device, and an existing file that cannot be replaced (see replaceable in the source)
// are opened for reading and writing (for reading only, then for writing only, where the file
// system refuses that) and written directly; nothing is truncated here. The input file itself
// (same device and inode as input_fd) is refused with F6413, so the data cannot be overwritten.
OutputFile open_output_file(const std::string& name, Console& console, int input_fd);

}  // namespace saotables
