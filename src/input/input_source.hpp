// A buffered source of text lines: an input file or the console. It reads the bytes in
// large blocks into one buffer allocated when the source is made, and hands the field reader
// characters in place, without copying; it knows the number of the line it is in, for error
// reports. A file whose first bytes are the gzip magic is decompressed as it is read. One
// source reads the files of a run one after the other, with the same buffers.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/run_error.hpp"
#include "input/aligned_bytes.hpp"
#include "input/gzip_stream.hpp"
#include "input/gzip_stream_ahead.hpp"

namespace saotables {

// Where a line that pass_line_groups may pass over ends: given the buffered bytes from the
// line's start to their end, returns the line's LF when the line is to be passed over, nullptr
// when it is not, or `end` when the bytes end before that is decided.
using LineScan = const char* (*)(const char* start, const char* end);

class InputSource;

// What a source reads: data (a file that begins with the gzip magic is inflated), or the
// answers typed at the console (lines of at most kConsoleLineLimit, never inflated).
enum class SourceKind : unsigned char { data, console };

// The line being read, in place in the source's buffer: column 1 is at `start`; `end` is its
// LF, or the end of the data when the last line has no LF (fields see both as the line end).
// A line longer than the buffer shows only its first `capacity` bytes.
struct InputLine {
  const char* start = nullptr;
  const char* end = nullptr;
  const char* cursor = nullptr;  // the next column to read
};

// The source's state is its own: it changes only through the functions below.
class InputSource {
 public:
  InputSource() = default;
  InputSource(InputSource&&) noexcept = default;
  InputSource& operator=(InputSource&&) noexcept = default;
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  const std::string& name() const { return name_; }  // the file name, or "CON"
  bool console() const { return console_; }
  int fd() const { return fd_; }
  // The line the next read step starts on is line_number() + 1.
  long line_number() const { return line_number_; }
  std::size_t capacity() const { return capacity_; }
  // The size of the regular file when it was opened, counted from where the reading began;
  // 0 when it tells nothing.
  long long file_size() const { return file_size_; }
  // Whether a peek_line looked past the last byte of the data.
  bool peek_met_end() const { return peek_met_end_; }
  // Whether a line was asked for after the last one (see begin_line).
  bool end_met() const { return end_met_; }
  // Whether the file's bytes are inflated gzip data (known once its first bytes are read).
  bool compressed() const { return compressed_; }

  friend InputSource make_file_source(int fd, std::string name, SourceKind kind,
                                      std::size_t capacity);
  friend InputSource make_memory_source(std::string_view data, std::string name,
                                        SourceKind kind);
  friend InputSource make_held_source(std::string name, std::size_t capacity);
  friend void check_before_each_block(InputSource& source, std::function<void()> check);
  friend void restart_file_source(InputSource& source, int fd, std::string_view name,
                                  long long file_size, std::span<const char> ahead);
  friend void continue_plain_file(InputSource& source, long long offset, long line_number);
  friend void reposition_file_source(InputSource& source, long long offset, long line_number);
  friend long long source_offset(const InputSource& source);
  friend bool untouched_file(const InputSource& source);
  friend std::span<char> held_room(InputSource& source);
  friend void hold_bytes(InputSource& source, std::size_t size);
  friend void move_within_held(InputSource& source, std::size_t at, long line_number);
  friend std::size_t held_position(const InputSource& source);
  friend std::string_view buffered_bytes(const InputSource& source);
  friend std::string_view take_bytes(InputSource& source);
  friend std::string_view peek_line(InputSource& source, long lines_ahead, std::size_t length,
                                    bool* found);
  friend std::string_view peek_bytes(InputSource& source, std::size_t length);
  friend bool begin_line(InputSource& source, InputLine& line);
  friend void finish_line(InputSource& source, const InputLine& line);
  friend bool line_ends_without_lf(const InputSource& source, const InputLine& line);
  friend std::size_t pass_line_groups(InputSource& source, int group, LineScan scan);

 private:
  // The refilling of the buffer (input_source.cpp).
  static std::size_t read_file(InputSource& source, std::span<char> to);
  static std::size_t inflate_file(InputSource& source, std::span<char> to);
  static std::size_t read_first_bytes(InputSource& source, std::span<char> to);
  static bool read_more(InputSource& source);
  static bool accept_console_line(const InputSource& source, const InputLine& line);
  static std::string line_location(const InputSource& source);

  int fd_ = -1;                     // -1: the buffer holds all the data (a memory source)
  std::string name_;                // the name in error reports
  bool console_ = false;            // console lines: at most 130 bytes, Ctrl-Z ends the input
  AlignedBytes buffer_;             // allocated once
  std::size_t capacity_ = 0;        // size of buffer
  std::size_t position_ = 0;        // next unread byte in buffer
  std::size_t filled_ = 0;          // bytes of buffer holding data
  bool no_more_bytes_ = false;      // the file has delivered its last byte into the buffer
  bool end_met_ = false;            // a line was asked for after the last; a further read step
                                    // is an error
  bool peek_met_end_ = false;
  long line_number_ = 0;
  long long file_size_ = 0;         // > 0: the size of the regular file when it was opened
  long long bytes_read_ = 0;        // bytes read from the file (compressed ones for gzip)
  long long first_offset_ = 0;      // where in the file the reading began (plain files)
  std::span<const char> ahead_;     // the file's next bytes, read ahead of time: taken before
                                    // fd's
  bool detect_compression_ = false; // the first bytes, when read, decide: plain or gzip
  bool compressed_ = false;         // the bytes are inflated by `gzip_`
  GzipStreamPtr gzip_;              // made for the first compressed file, kept for the next
  GzipAheadPtr gzip_ahead_;         // a large compressed file inflated ahead, on a thread: it
                                    // has gzip_ while it lasts
  std::function<void()> before_block_;  // see check_before_each_block
};

// Runs `check` before each block the source reads from now on, from file to file (what it
// throws ends the reading there): a caller that must answer while no record comes, as an
// interrupt waits to be seen, sees one at least every block.
void check_before_each_block(InputSource& source, std::function<void()> check);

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
InputSource make_file_source(int fd, std::string name, SourceKind kind = SourceKind::data,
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

// Tells the source that the bytes it is about to read (those read ahead, then fd's) are those
// of its plain file from byte `offset` on, starting line line_number + 1: no gzip magic is
// looked for, and source_offset counts from there.
void continue_plain_file(InputSource& source, long long offset, long line_number);

// Whether the source is a file (not the console) just made or restarted on an open fd, with no
// bytes read ahead of time and none read yet: its first bytes will still decide how it is read.
bool untouched_file(const InputSource& source);

// A source over bytes held in memory (tests and tools).
InputSource make_memory_source(std::string_view data, std::string name,
                               SourceKind kind = SourceKind::data);

// ---- a source whose owner fills its buffer ----
// A stretch of a file read elsewhere (by a thread of its own) is read from the source's buffer
// alone: nothing is read from a file, and the end of the bytes held is the end of the data.

// A source with a buffer of at least kSmallestInputBuffer bytes, holding no bytes yet.
InputSource make_held_source(std::string name, std::size_t capacity);

// The whole buffer, for the owner to place the bytes in.
std::span<char> held_room(InputSource& source);

// The first `size` bytes of the buffer are the data; the next read starts at the first, as
// line 1.
void hold_bytes(InputSource& source, std::size_t size);

// The next read starts at byte `at` of the data held, as line line_number + 1, as a read of
// its own: the end met and the look past the end of an earlier read are forgotten.
void move_within_held(InputSource& source, std::size_t at, long line_number);

// Where in the data held (of this source or a memory source) the next unread byte lies.
std::size_t held_position(const InputSource& source);

// The bytes in the buffer not read yet (of any source): valid until the source is read again.
std::string_view buffered_bytes(const InputSource& source);

// The next unread bytes as they come, a block at a time, taken (their lines not counted: the
// reader counts its own): an empty view at the end of the data. Valid until the source is read
// again. For a reader of its own that wants the bytes, not lines; the errors of reading are those
// of begin_line.
std::string_view take_bytes(InputSource& source);

// Passes over whole lines from the next unread one on, `group` lines at a time, as long as
// `scan` passes every line of the group and the group's last line ends in LF; they count as
// read. Returns the number of groups passed over; the lines of a group that is not passed
// over stay unread. Nothing is passed over on the console or once the end is met.
std::size_t pass_line_groups(InputSource& source, int group, LineScan scan);

// Looks ahead without consuming anything: the first bytes, at most `length`, of the line that
// lies `lines_ahead` lines after the start of the next unread line (0 is the line the next read
// step starts on), without its line end. Returns an empty view with *found = false when the
// data ends before that line, or when the line lies beyond what the buffer can hold. The view
// stays valid until the source is read again. A look past the end of the data sets
// peek_met_end.
std::string_view peek_line(InputSource& source, long lines_ahead, std::size_t length,
                           bool* found);

// Looks ahead without consuming anything: the next unread bytes, at least `length` of them
// unless the data ends first or the buffer cannot hold them (more may be shown). Valid until
// the source is read again.
std::string_view peek_bytes(InputSource& source, std::size_t length);

// ---- the line a read is in (used by the field readers) ----

// Starts the next line at column 1. Returns false when no byte is left: the end of the input;
// asked for a line again after that, it throws F6405 (a read past the end, naming the source).
// On the console a line whose content ends in Ctrl-Z is the end of the input too, and a line
// longer than kConsoleLineLimit throws F6407. A read(2) failure throws F6500, damaged gzip
// data F6520, gzip data cut off F6521. All name the source and its line.
bool begin_line(InputSource& source, InputLine& line);

// Skips the rest of the line begun by begin_line, its line end included, and counts it.
void finish_line(InputSource& source, const InputLine& line);

// Whether the line begun by begin_line is the last of the data and has no LF: the data ends
// where the line does. Inline: the field reader asks once a read step.
inline bool line_ends_without_lf(const InputSource& source, const InputLine& line) {
  return source.no_more_bytes_ && line.end == source.buffer_.get() + source.filled_;
}

// The error of a field that starts at `field_start` in the current line (READ, the source's
// name, its line and column).
RunError field_error(const InputSource& source, const InputLine& line, const char* field_start,
                     int number);

}  // namespace saotables
