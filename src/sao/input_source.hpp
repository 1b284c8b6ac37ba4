// A buffered source of text lines: an input file or the console. It reads the bytes in
// large blocks into one buffer allocated when the source is made, and hands the field reader
// characters in place, without copying; it knows the number of the line it is in, for error
// reports. A file whose first bytes are the gzip magic is decompressed as it is read. One
// source reads the files of a run one after the other, with the same buffers.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/run_error.hpp"
#include "sao/gzip_stream.hpp"

namespace saotables {

struct InputSource {
  int fd = -1;                     // -1: the buffer holds all the data (a memory source)
  std::string name;                // the name in error reports: the file name, or "CON"
  bool console = false;            // console lines: at most 130 bytes, Ctrl-Z ends the input
  std::unique_ptr<char[]> buffer;  // allocated once
  std::size_t capacity = 0;        // size of buffer
  std::size_t position = 0;        // next unread byte in buffer
  std::size_t filled = 0;          // bytes of buffer holding data
  bool no_more_bytes = false;      // the file has delivered its last byte into the buffer
  bool end_met = false;            // a read step has met the end; a further read is an error
  bool peek_met_end = false;       // a peek_line looked past the last byte of the data
  long line_number = 0;            // the line the next read step starts on is line_number + 1
  long long file_size = 0;         // > 0: the size of the regular file when it was opened
  long long bytes_read = 0;        // bytes read from the file (compressed ones for gzip)
  long long first_offset = 0;      // where in the file the reading began (plain files)
  std::span<const char> ahead;     // the file's next bytes, read ahead of time: taken before fd's
  bool detect_compression = false; // the first bytes, when read, decide: plain or gzip
  bool compressed = false;         // the bytes are inflated by `gzip`
  GzipStreamPtr gzip;              // made for the first compressed file, kept for the next
};

constexpr std::size_t kDefaultInputBuffer = std::size_t{1} << 20;
// The most bytes one refill of the buffer reads: the buffer fills a block at a time, as far as
// a line or a look ahead needs it, so only the pages that are needed are touched and the bytes
// are still in the cache when they are read.
constexpr std::size_t kReadBlock = std::size_t{128} << 10;
// The smallest buffer of a file source: the columns that fields can take on one line (a few
// hundred at most) always lie within it.
constexpr std::size_t kSmallestInputBuffer = 1024;
// Longest console line, without its LF or CR LF.
constexpr std::size_t kConsoleLineLimit = 130;

// A source reading the open file descriptor fd from its current position. The buffer holds
// at least kSmallestInputBuffer bytes. A file (not the console) that begins with the gzip
// magic is decompressed.
InputSource make_file_source(int fd, std::string name, bool console,
                             std::size_t capacity = kDefaultInputBuffer);

// Makes the file source read the next file, fd, from its first line; the buffers are kept.
// A file_size above 0 is the size of a regular file at its opening: once that many bytes
// are read the file counts as ended without a further read(2). `ahead` are the file's first
// bytes when they were read ahead of time (they must stay in place until the next restart);
// fd, positioned behind them, gives the rest, and is -1 when they are the whole file.
void restart_file_source(InputSource& source, int fd, std::string_view name,
                         long long file_size = 0, std::span<const char> ahead = {});

// Makes the source read its plain (not compressed) regular file again from byte `offset` on,
// as line line_number + 1; the buffer's bytes are dropped. The file still ends at the size
// it had when it was opened (file_size, counted from the file's start).
void reposition_file_source(InputSource& source, long long offset, long line_number);

// Where in its plain file the next unread byte of the source lies.
long long source_offset(const InputSource& source);

// A source over bytes held in memory (tests and tools).
InputSource make_memory_source(std::string_view data, std::string name, bool console = false);

// Looks ahead without consuming anything: the first bytes, at most `length`, of the line that
// lies `lines_ahead` lines after the start of the next unread line (0 is the line the next read
// step starts on), without its line end. Returns an empty view with *found = false when the
// data ends before that line, or when the line lies beyond what the buffer can hold. The view
// stays valid until the source is read again. A look past the end of the data sets
// peek_met_end.
std::string_view peek_line(InputSource& source, long lines_ahead, std::size_t length,
                           bool* found);

// ---- the line a read is in (used by the field readers) ----

// The line being read, in place in the source's buffer: column 1 is at `start`; `end` is its
// LF, or the end of the data when the last line has no LF (fields see both as the line end).
// A line longer than the buffer shows only its first `capacity` bytes.
struct InputLine {
  const char* start = nullptr;
  const char* end = nullptr;
  const char* cursor = nullptr;  // the next column to read
};

// Starts the next line at column 1. Returns false when no byte is left: the end of the input.
// On the console a line whose content ends in Ctrl-Z is the end of the input too, and a line
// longer than kConsoleLineLimit throws F6407. A read(2) failure throws F6500, damaged gzip
// data F6520, gzip data cut off F6521. All name the source and its line.
bool begin_line(InputSource& source, InputLine& line);

// Skips the rest of the line begun by begin_line, its line end included, and counts it.
void finish_line(InputSource& source, const InputLine& line);

// The error of a field that starts at `field_start` in the current line (READ, the source's
// name, its line and column).
RunError field_error(const InputSource& source, const InputLine& line, const char* field_start,
                     int number);

}  // namespace saotables
