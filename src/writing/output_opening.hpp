// Opening the tables' output file under the name the user gave.
#pragma once

#include <string>

#include "core/system_errors.hpp"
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
// With DeviceNames::never the name is a file's whatever it looks like: the names a template
// gives are never devices.
enum class DeviceNames { recognised, never };
OutputFile open_output_file(const std::string& name, Console& console, int input_fd,
                            DeviceNames devices = DeviceNames::recognised);

// Standard output (fd) as the output file, named "stdout": it gets the records as a disk file
// gets them; what it already holds (a file opened for appending) is kept.
OutputFile standard_output_file(int fd, Console& pages);

// At the end of a run, however it ends: closes the file the run opened to write directly (a
// replacement closes its own; standard streams stay open).
void close_output_file(OutputFile& output) noexcept;

}  // namespace saotables
