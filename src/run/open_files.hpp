// Opening the input and output files under the names the operator gave.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "core/system_errors.hpp"
#include "report/console.hpp"
#include "report/output_file.hpp"

namespace saotables {

// Opens an existing file for reading only; a missing file is F6416, a directory F6415.
// *status, when given, is the file's status.
int open_input_file(const std::string& name, struct stat* status = nullptr);

// The same for the file `relative` in the open folder folder_fd; the errors name `name`.
int open_input_file_at(int folder_fd, const char* relative, const std::string& name,
                       struct stat* status);

// The size of a regular file of this status, 0 for any other (its size tells nothing).
long long regular_file_size(const struct stat& status);

// Opens the output file under `name`, or takes the device the name names. A regular file (a
// new one included) is written as a replacement: a new file in its folder, created here so
// that every failure is reported now, renamed over the name when the pages are complete. A
// pipe, a device, and an existing file that cannot be replaced (see replaceable in the source)
// are opened for reading and writing (for reading only, then for writing only, where the file
// system refuses that) and written directly; nothing is truncated here. The input file itself
// (same device and inode as input_fd) is refused with F6413, so the data cannot be overwritten.
OutputFile open_output_file(const std::string& name, Console& console, int input_fd);

}  // namespace saotables
