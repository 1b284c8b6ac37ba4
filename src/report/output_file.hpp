// The output file as a destination of records: a disk file of CR LF records, or a device
// (CON, USER, LINE: standard output; ERR: standard error; NUL: nothing) that gets the
// console form. A regular file is mostly written as a replacement (core/replacement_file.hpp):
// the old file stays whole until the new one is complete. A file written directly (a pipe, a
// device, a file that cannot be replaced) loses its old content when the first record is
// written, not when the file is opened.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/replacement_file.hpp"
#include "report/console.hpp"

namespace saotables {

enum class OutputDevice { file, console, error_console, null };

// The device an output file name names: the name without the part from its last point on,
// three or four characters, equal to CON, USER, PRN, COM1, LPT1, NUL, AUX, ERR or LINE in any
// case. PRN, COM1, LPT1 and AUX are ordinary files here.
OutputDevice device_of_name(std::string_view name);

struct OutputFile {
  int fd = -1;                       // the open file (OutputDevice::file), owned by replacement
                                     // when there is one
  std::optional<ReplacementFile> replacement;  // the new file that replaces a regular file
  std::string name;                  // the name in error reports
  OutputDevice device = OutputDevice::file;
  Console* console = nullptr;        // OutputDevice::console: the run's console
  Console error_console{2, "ERR"};   // OutputDevice::error_console, named as the file
  bool old_content_discarded = false;
  std::unique_ptr<char[]> buffer;    // allocated once
  std::size_t capacity = 0;
  std::size_t used = 0;
};

constexpr std::size_t kOutputBuffer = std::size_t{1} << 16;

// An output destination for the file already open as fd (ignored for devices).
OutputFile make_output_file(int fd, std::string name, OutputDevice device, Console* console);

// An output destination writing the new file of a replacement.
OutputFile make_replacing_output_file(ReplacementFile replacement, std::string name);

// Writes one record: its characters and CR LF, or the console form for a device.
// Throws F6422 (disk full), F6421 (writing not allowed) or F6423 (other write failures).
void write_file_record(OutputFile& file, std::string_view record);

// Writes out what is buffered (a failed write is not tried again), and for the ERR device the
// line end it still owes; same errors.
void flush_output_file(OutputFile& file);

// After the last record: writes out what is buffered and commits a replacement, so that the
// new file takes the old one's place; a regular file written in place is flushed to the disk.
// The files `together` (the exports, complete) are committed with it, all at once, and only
// when the tables are complete. Same errors, and a failed replacement is removed, with those
// files.
void commit_output_file(OutputFile& file, std::span<ReplacementFile* const> together = {});

// After a failed run: a replacement's new file is removed and the old file stays as it was; a
// file written directly gets what is still buffered (same errors).
void abandon_output_file(OutputFile& file);

}  // namespace saotables
