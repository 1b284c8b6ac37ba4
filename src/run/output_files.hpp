// Opening the output file under the name the operator gave, and what the inputs must not be.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "core/system_errors.hpp"
#include "input/month_inputs.hpp"
#include "report/console.hpp"
#include "report/output_file.hpp"

namespace saotables {

// Opens the output file under `name`, or takes the device the name names. A regular file (a
// new one included) is written as a replacement: a new file in its folder, created here so
// that every failure is reported now, renamed over the name when the pages are complete. The
// process's own standard output or error (a file, a pipe or a terminal) is written through its
// descriptor, as it was opened. A pipe, a FIFO or a device is opened for writing only, so that
// a reader that goes away ends the run; an existing file that cannot be replaced (see
// replaceable in the source) is opened for reading and writing (for reading only, then for
// writing only, where the file system refuses that) and written directly; nothing is
// truncated here. The input file itself (same device and inode as input_fd) is refused with
// F6413, so the data cannot be overwritten.
OutputFile open_output_file(const std::string& name, Console& console, int input_fd);

// Whether the output name stands for standard output: none, or "-".
bool is_standard_stream(const std::string& name);

// Standard output (fd) as the output file, named "stdout": it gets the records as a disk file
// gets them; what it already holds (a file opened for appending) is kept.
OutputFile standard_output_file(int fd, Console& pages);

// The output file as the inputs must not be it.
GuardedOutput guard_of(const OutputFile& output);

// F6413 naming the output when the output name is the export folder itself or one of the
// files the export writes into it (`export_names`), whether these exist yet or not.
void refuse_output_in_export_folder(const std::string& output_name, const std::string& folder,
                                    const std::vector<std::string>& export_names);

}  // namespace saotables
