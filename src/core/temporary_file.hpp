// Files of no name in the folder of temporary files, for what a run puts aside while it runs
// (months put aside, the inputs left out): gone when closed, or when the run ends however it
// ends. Reads and writes at an offset, whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace saotables {

// $TMPDIR, or /tmp where it is not set.
std::string temporary_folder();

// A file of no name in the temporary folder, open for reading and writing (O_TMPFILE; where the
// file system has none, a hidden name `prefix`XXXXXX removed at once). -1 with errno set on a
// failure.
int open_unnamed_temporary(std::string_view prefix);

// Writes all the bytes at the offset: 0, or the errno of the failure (ENOSPC where the system
// wrote nothing).
int write_all_at(int fd, std::span<const char> bytes, std::uint64_t offset);

// Reads bytes.size() bytes at the offset: whether they were all read.
bool read_all_at(int fd, std::span<char> bytes, std::uint64_t offset);

}  // namespace saotables
