// A buffered source of text lines: the input file or the console. It reads the bytes in
// large blocks into one buffer allocated when the source is made, and hands the field reader
// characters in place, without copying; it knows the number of the line it is in, for error
// reports.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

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
  long line_number = 0;            // the line the next read step starts on is line_number + 1
};

constexpr std::size_t kDefaultInputBuffer = std::size_t{1} << 20;

// A source reading the open file descriptor fd from its current position.
InputSource make_file_source(int fd, std::string name, bool console,
                             std::size_t capacity = kDefaultInputBuffer);

// A source over bytes held in memory (tests and tools).
InputSource make_memory_source(std::string_view data, std::string name, bool console = false);

// Looks ahead without consuming anything: the first bytes, at most `length`, of the line that
// lies `lines_ahead` lines after the start of the next unread line (0 is the line the next read
// step starts on), without its line end. Returns an empty view with *found = false when the
// data ends before that line, or when the line lies beyond what the buffer can hold.
std::string_view peek_line(InputSource& source, long lines_ahead, std::size_t length,
                           bool* found);

}  // namespace saotables
