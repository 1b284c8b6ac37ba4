// Opening the input and output files under the names the operator gave.
#pragma once

#include <string>

#include "report/console.hpp"
#include "report/output_file.hpp"

namespace saotables {

// The run-time error number of a failure of open(2) with this errno.
int open_error_number(int error_number);

// Opens an existing file for reading only; a missing file is F6416, a directory F6415.
int open_input_file(const std::string& name);

// Opens or creates the output file for reading and writing (for reading only, then for writing
// only, where the file system refuses that), or takes the device the name names. Nothing is
// truncated here. The input file itself (same device and inode as input_fd) is refused with
// F6413, so the data cannot be overwritten.
OutputFile open_output_file(const std::string& name, Console& console, int input_fd);

}  // namespace saotables
