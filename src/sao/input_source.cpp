#include "sao/input_source.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <utility>

namespace saotables {

namespace {

constexpr char kCtrlZ = 26;

// Where a failure that belongs to no field lies: the source and its current line.
std::string line_location(const InputSource& source) {
  return source.name + " line " + std::to_string(source.line_number + 1);
}

// One read(2) of the file into `to`, retried when a signal interrupts it: the number of bytes
// read, 0 at the end of the file. A failure throws F6500.
std::size_t read_file(InputSource& source, std::span<char> to) {
  if (source.file_size > 0 && source.bytes_read >= source.file_size) return 0;
  if (!source.ahead.empty()) {
    const std::size_t taken = std::min(to.size(), source.ahead.size());
    std::memcpy(to.data(), source.ahead.data(), taken);
    source.ahead = source.ahead.subspan(taken);
    source.bytes_read += static_cast<long long>(taken);
    return taken;
  }
  if (source.fd < 0) return 0;  // the bytes read ahead were the whole file
  for (;;) {
    const ssize_t got = ::read(source.fd, to.data(), to.size());
    if (got >= 0) {
      source.bytes_read += got;
      return static_cast<std::size_t>(got);
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A descriptor left non-blocking by whoever started us: wait until it has more.
      struct pollfd ready {source.fd, POLLIN, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    throw make_error(kErrorNotOpenForReading, "READ", source.name, line_location(source));
  }
}

// The next bytes of the compressed file, inflated into `to`: their number, 0 at the end.
std::size_t inflate_file(InputSource& source, std::span<char> to) {
  for (;;) {
    std::size_t produced = 0;
    const GzipStatus status = gzip_inflate(*source.gzip, to, &produced);
    if (produced > 0) return produced;
    switch (status) {
      case GzipStatus::output:
        break;
      case GzipStatus::needs_input:
        gzip_input_added(*source.gzip, read_file(source, gzip_input_room(*source.gzip)));
        break;
      case GzipStatus::end:
        return 0;
      case GzipStatus::damaged:
        throw make_error(kErrorGzipDamaged, "READ", source.name, line_location(source));
      case GzipStatus::cut_off:
        throw make_error(kErrorGzipCutOff, "READ", source.name, line_location(source));
    }
  }
}

// The first bytes of a file decide how it is read: those of a gzip file go to the gzip stream,
// which inflates them into `to`; a plain file's stay in `to`. Returns the bytes in `to`.
std::size_t read_first_bytes(InputSource& source, std::span<char> to) {
  source.detect_compression = false;
  to = to.first(std::min(to.size(), kGzipInputBuffer));
  std::size_t got = 0;
  for (;;) {
    const std::size_t more = read_file(source, to.subspan(got));
    got += more;
    if (more == 0 || got >= 2) break;  // the magic is two bytes; a pipe may give one at a time
  }
  if (!has_gzip_magic(to.data(), got)) return got;
  if (!source.gzip) source.gzip = make_gzip_stream();
  start_gzip(*source.gzip, to.first(got));
  source.compressed = true;
  return inflate_file(source, to);
}

// Moves the unread bytes to the front of the buffer and reads more behind them. Returns
// whether bytes were added; false at the end of the data or when the buffer is full of
// unread bytes. Afterwards position is 0: indexes into the buffer move down by the old position.
bool read_more(InputSource& source) {
  if (source.no_more_bytes) return false;
  if (source.position > 0) {
    std::memmove(source.buffer.get(), source.buffer.get() + source.position,
                 source.filled - source.position);
    source.filled -= source.position;
    source.position = 0;
  }
  if (source.filled == source.capacity) return false;
  const std::span<char> room(source.buffer.get() + source.filled,
                             std::min(source.capacity - source.filled, kReadBlock));
  const std::size_t got = source.detect_compression ? read_first_bytes(source, room)
                          : source.compressed       ? inflate_file(source, room)
                                                    : read_file(source, room);
  if (got == 0) {
    source.no_more_bytes = true;
    return false;
  }
  source.filled += got;
  return true;
}

const char* find_lf(const char* from, std::size_t length) {
  return static_cast<const char*>(std::memchr(from, '\n', length));
}

// A typed line: at most kConsoleLineLimit bytes without its LF or CR LF; one whose content
// ends in Ctrl-Z ends the input.
bool accept_console_line(const InputSource& source, const InputLine& line) {
  const char* content_end = line.end;
  const bool has_lf = line.end < source.buffer.get() + source.filled;
  if (has_lf && content_end > line.start && content_end[-1] == '\r') --content_end;
  const bool cut = !has_lf && !source.no_more_bytes;
  if (cut || static_cast<std::size_t>(content_end - line.start) > kConsoleLineLimit) {
    throw make_error(kErrorTerminalOverflow, "READ", source.name, line_location(source));
  }
  return content_end == line.start || content_end[-1] != kCtrlZ;
}

}  // namespace

InputSource make_file_source(int fd, std::string name, bool console, std::size_t capacity) {
  InputSource source;
  source.fd = fd;
  source.name = std::move(name);
  source.console = console;
  source.detect_compression = !console;
  source.capacity = std::max(capacity, kSmallestInputBuffer);
  // Not zeroed: only the pages that the input is read into take memory.
  source.buffer.reset(new char[source.capacity]);
  return source;
}

void restart_file_source(InputSource& source, int fd, std::string_view name,
                         long long file_size, std::span<const char> ahead) {
  source.fd = fd;
  source.file_size = file_size;
  source.bytes_read = 0;
  source.first_offset = 0;
  source.ahead = ahead;
  source.name.assign(name);
  source.position = 0;
  source.filled = 0;
  source.no_more_bytes = false;
  source.end_met = false;
  source.peek_met_end = false;
  source.line_number = 0;
  source.detect_compression = !source.console;
  source.compressed = false;
}

void reposition_file_source(InputSource& source, long long offset, long line_number) {
  const long long size = source.first_offset + source.file_size;
  if (::lseek(source.fd, offset, SEEK_SET) < 0) {
    throw make_error(kErrorNotOpenForReading, "READ", source.name, line_location(source));
  }
  source.first_offset = offset;
  source.file_size = source.file_size > 0 ? size - offset : 0;
  source.bytes_read = 0;
  source.ahead = {};
  source.position = 0;
  source.filled = 0;
  source.no_more_bytes = source.file_size <= 0 && size > 0;
  source.end_met = false;
  source.peek_met_end = false;
  source.line_number = line_number;
  source.detect_compression = false;
  source.compressed = false;
}

long long source_offset(const InputSource& source) {
  return source.first_offset + source.bytes_read -
         static_cast<long long>(source.filled - source.position);
}

InputSource make_memory_source(std::string_view data, std::string name, bool console) {
  InputSource source;
  source.name = std::move(name);
  source.console = console;
  source.capacity = std::max<std::size_t>(data.size(), 1);
  source.buffer = std::make_unique<char[]>(source.capacity);
  std::copy(data.begin(), data.end(), source.buffer.get());
  source.filled = data.size();
  source.no_more_bytes = true;
  return source;
}

bool begin_line(InputSource& source, InputLine& line) {
  std::size_t searched = source.position;  // the bytes before this hold no LF of the line
  const char* lf = nullptr;
  for (;;) {
    if (source.position == source.filled) {
      if (!read_more(source)) return false;
      searched = 0;
    }
    lf = find_lf(source.buffer.get() + searched, source.filled - searched);
    if (lf != nullptr || source.no_more_bytes ||
        (source.position == 0 && source.filled == source.capacity)) {
      break;
    }
    searched = source.filled - source.position;
    read_more(source);
  }
  line.start = source.buffer.get() + source.position;
  line.end = lf != nullptr ? lf : source.buffer.get() + source.filled;
  line.cursor = line.start;
  return !source.console || accept_console_line(source, line);
}

void finish_line(InputSource& source, const InputLine& line) {
  const auto end = static_cast<std::size_t>(line.end - source.buffer.get());
  if (end < source.filled) {
    source.position = end + 1;
  } else {
    // The last line without LF, or a line longer than the buffer: stream to its LF.
    source.position = source.filled;
    while (read_more(source)) {
      const char* lf = find_lf(source.buffer.get(), source.filled);
      if (lf != nullptr) {
        source.position = static_cast<std::size_t>(lf - source.buffer.get()) + 1;
        break;
      }
      source.position = source.filled;
    }
  }
  ++source.line_number;
}

std::string_view peek_line(InputSource& source, long lines_ahead, std::size_t length,
                           bool* found) {
  *found = false;
  std::size_t at = source.position;  // start of the line after `skipped` line ends
  long skipped = 0;
  for (;;) {
    const char* base = source.buffer.get();
    while (skipped < lines_ahead) {
      const char* lf = find_lf(base + at, source.filled - at);
      if (lf == nullptr) break;
      at = static_cast<std::size_t>(lf - base) + 1;
      ++skipped;
    }
    if (skipped == lines_ahead && at < source.filled) {
      const std::size_t held = source.filled - at;
      const char* lf = find_lf(base + at, std::min(held, length + 1));
      if (lf != nullptr || held > length || source.no_more_bytes) {
        std::size_t size = lf != nullptr ? static_cast<std::size_t>(lf - (base + at)) : held;
        if (lf != nullptr && size > 0 && base[at + size - 1] == '\r') --size;
        *found = true;
        return {base + at, std::min(size, length)};
      }
    }
    if (source.no_more_bytes) {
      source.peek_met_end = true;
      return {};
    }
    if (source.position == 0 && source.filled == source.capacity) return {};
    const std::size_t shift = source.position;
    read_more(source);
    at -= shift;
  }
}

RunError field_error(const InputSource& source, const InputLine& line, const char* field_start,
                     int number) {
  return make_error(number, "READ", source.name,
                    field_location(source.name, source.line_number + 1,
                                   static_cast<long>(field_start - line.start) + 1));
}

}  // namespace saotables
