#include "input/input_source.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <span>
#include <utility>

namespace saotables {

namespace {

constexpr char kCtrlZ = 26;

const char* find_lf(const char* from, std::size_t length) {
  return static_cast<const char*>(std::memchr(from, '\n', length));
}

}  // namespace

// Where a failure that belongs to no field lies: the source and its current line.
std::string InputSource::line_location(const InputSource& source) {
  return source.name_ + " line " + std::to_string(source.line_number_ + 1);
}

// One read(2) of the file into `to`, retried when a signal interrupts it: the number of bytes
// read, 0 at the end of the file. A failure throws F6500.
std::size_t InputSource::read_file(InputSource& source, std::span<char> to) {
  if (source.file_size_ > 0 && source.bytes_read_ >= source.file_size_) return 0;
  if (!source.ahead_.empty()) {
    const std::size_t taken = std::min(to.size(), source.ahead_.size());
    std::memcpy(to.data(), source.ahead_.data(), taken);
    source.ahead_ = source.ahead_.subspan(taken);
    source.bytes_read_ += static_cast<long long>(taken);
    return taken;
  }
  if (source.fd_ < 0) return 0;  // the bytes read ahead were the whole file
  for (;;) {
    const ssize_t got = ::read(source.fd_, to.data(), to.size());
    if (got >= 0) {
      source.bytes_read_ += got;
      return static_cast<std::size_t>(got);
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A descriptor left non-blocking by whoever started us: wait until it has more.
      struct pollfd ready {source.fd_, POLLIN, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    throw make_error(kErrorNotOpenForReading, "READ", source.name_, line_location(source));
  }
}

// The next bytes of the compressed file, inflated into `to`: their number, 0 at the end.
std::size_t InputSource::inflate_file(InputSource& source, std::span<char> to) {
  if (source.gzip_ahead_) {
    std::size_t produced = 0;
    switch (take_inflated(*source.gzip_ahead_, to, &produced)) {
      case AheadStatus::output:
        return produced;
      case AheadStatus::end:
        source.gzip_ahead_.reset();
        return 0;
      case AheadStatus::damaged:
        throw make_error(kErrorGzipDamaged, "READ", source.name_, line_location(source));
      case AheadStatus::cut_off:
        throw make_error(kErrorGzipCutOff, "READ", source.name_, line_location(source));
      case AheadStatus::read_failed:
        throw make_error(kErrorNotOpenForReading, "READ", source.name_, line_location(source));
      case AheadStatus::out_of_memory:
        throw std::bad_alloc();
    }
  }
  for (;;) {
    std::size_t produced = 0;
    const GzipStatus status = gzip_inflate(*source.gzip_, to, &produced);
    if (produced > 0) return produced;
    switch (status) {
      case GzipStatus::output:
      case GzipStatus::member_end:  // not met: this stream's check values are tested inside
        break;
      case GzipStatus::needs_input:
        gzip_input_added(*source.gzip_, read_file(source, gzip_input_room(*source.gzip_)));
        break;
      case GzipStatus::end:
        return 0;
      case GzipStatus::damaged:
        throw make_error(kErrorGzipDamaged, "READ", source.name_, line_location(source));
      case GzipStatus::cut_off:
        throw make_error(kErrorGzipCutOff, "READ", source.name_, line_location(source));
    }
  }
}

// The first bytes of a file decide how it is read: those of a gzip file go to the gzip stream,
// which inflates them into `to`; a plain file's stay in `to`. Returns the bytes in `to`.
std::size_t InputSource::read_first_bytes(InputSource& source, std::span<char> to) {
  source.detect_compression_ = false;
  to = to.first(std::min(to.size(), kGzipInputBuffer));
  std::size_t got = 0;
  for (;;) {
    const std::size_t more = read_file(source, to.subspan(got));
    got += more;
    if (more == 0 || got >= 2) break;  // the magic is two bytes; a pipe may give one at a time
  }
  if (!has_gzip_magic(to.data(), got)) return got;
  if (!source.gzip_) source.gzip_ = make_gzip_stream();
  start_gzip(*source.gzip_, to.first(got));
  source.compressed_ = true;
  if (source.ahead_.empty() && source.fd_ >= 0) {
    source.gzip_ahead_ =
        start_gzip_ahead(*source.gzip_, source.fd_, source.file_size_, source.bytes_read_);
  }
  return inflate_file(source, to);
}

// Moves the unread bytes to the front of the buffer and reads more behind them. Returns
// whether bytes were added; false at the end of the data or when the buffer is full of
// unread bytes. Afterwards position is 0: indexes into the buffer move down by the old position.
bool InputSource::read_more(InputSource& source) {
  if (source.no_more_bytes_) return false;
  if (source.position_ > 0) {
    std::memmove(source.buffer_.get(), source.buffer_.get() + source.position_,
                 source.filled_ - source.position_);
    source.filled_ -= source.position_;
    source.position_ = 0;
  }
  if (source.filled_ == source.capacity_) return false;
  if (source.before_block_) source.before_block_();
  const std::span<char> room(source.buffer_.get() + source.filled_,
                             std::min(source.capacity_ - source.filled_, kReadBlock));
  const std::size_t got = source.detect_compression_ ? read_first_bytes(source, room)
                          : source.compressed_       ? inflate_file(source, room)
                                                    : read_file(source, room);
  if (got == 0) {
    source.no_more_bytes_ = true;
    return false;
  }
  source.filled_ += got;
  return true;
}

// A typed line: at most kConsoleLineLimit bytes without its LF or CR LF; one whose content
// ends in Ctrl-Z ends the input.
bool InputSource::accept_console_line(const InputSource& source, const InputLine& line) {
  const char* content_end = line.end;
  const bool has_lf = line.end < source.buffer_.get() + source.filled_;
  if (has_lf && content_end > line.start && content_end[-1] == '\r') --content_end;
  const bool cut = !has_lf && !source.no_more_bytes_;
  if (cut || static_cast<std::size_t>(content_end - line.start) > kConsoleLineLimit) {
    throw make_error(kErrorTerminalOverflow, "READ", source.name_, line_location(source));
  }
  return content_end == line.start || content_end[-1] != kCtrlZ;
}

void check_before_each_block(InputSource& source, std::function<void()> check) {
  source.before_block_ = std::move(check);
}

InputSource make_file_source(int fd, std::string name, SourceKind kind, std::size_t capacity) {
  InputSource source;
  source.fd_ = fd;
  source.name_ = std::move(name);
  source.console_ = kind == SourceKind::console;
  source.detect_compression_ = !source.console_;
  source.capacity_ = std::max(capacity, kSmallestInputBuffer);
  // Not zeroed: only the pages that the input is read into take memory.
  source.buffer_ = aligned_bytes(source.capacity_);
  return source;
}

void restart_file_source(InputSource& source, int fd, std::string_view name,
                         long long file_size, std::span<const char> ahead) {
  source.gzip_ahead_.reset();
  source.fd_ = fd;
  source.file_size_ = file_size;
  source.bytes_read_ = 0;
  source.first_offset_ = 0;
  source.ahead_ = ahead;
  source.name_.assign(name);
  source.position_ = 0;
  source.filled_ = 0;
  source.no_more_bytes_ = false;
  source.end_met_ = false;
  source.peek_met_end_ = false;
  source.line_number_ = 0;
  source.detect_compression_ = !source.console_;
  source.compressed_ = false;
}

void reposition_file_source(InputSource& source, long long offset, long line_number) {
  source.gzip_ahead_.reset();
  const long long size = source.first_offset_ + source.file_size_;
  if (::lseek(source.fd_, offset, SEEK_SET) < 0) {
    throw make_error(kErrorNotOpenForReading, "READ", source.name_,
                     InputSource::line_location(source));
  }
  source.first_offset_ = offset;
  source.file_size_ = source.file_size_ > 0 ? size - offset : 0;
  source.bytes_read_ = 0;
  source.ahead_ = {};
  source.position_ = 0;
  source.filled_ = 0;
  source.no_more_bytes_ = source.file_size_ <= 0 && size > 0;
  source.end_met_ = false;
  source.peek_met_end_ = false;
  source.line_number_ = line_number;
  source.detect_compression_ = false;
  source.compressed_ = false;
}

long long source_offset(const InputSource& source) {
  return source.first_offset_ + source.bytes_read_ -
         static_cast<long long>(source.filled_ - source.position_);
}

void continue_plain_file(InputSource& source, long long offset, long line_number) {
  source.first_offset_ = offset;
  source.line_number_ = line_number;
  source.detect_compression_ = false;
}

bool untouched_file(const InputSource& source) {
  return !source.console_ && source.fd_ >= 0 && source.ahead_.empty() &&
         source.bytes_read_ == 0 && source.filled_ == 0 && source.detect_compression_;
}

InputSource make_memory_source(std::string_view data, std::string name, SourceKind kind) {
  InputSource source;
  source.name_ = std::move(name);
  source.console_ = kind == SourceKind::console;
  source.capacity_ = std::max<std::size_t>(data.size(), 1);
  source.buffer_ = aligned_bytes(source.capacity_);
  std::copy(data.begin(), data.end(), source.buffer_.get());
  source.filled_ = data.size();
  source.no_more_bytes_ = true;
  return source;
}

InputSource make_held_source(std::string name, std::size_t capacity) {
  InputSource source;
  source.name_ = std::move(name);
  source.capacity_ = std::max(capacity, kSmallestInputBuffer);
  // Not zeroed: only the pages that bytes are placed in take memory.
  source.buffer_ = aligned_bytes(source.capacity_);
  source.no_more_bytes_ = true;
  return source;
}

std::span<char> held_room(InputSource& source) {
  return {source.buffer_.get(), source.capacity_};
}

void hold_bytes(InputSource& source, std::size_t size) {
  source.filled_ = std::min(size, source.capacity_);
  source.no_more_bytes_ = true;
  move_within_held(source, 0, 0);
}

void move_within_held(InputSource& source, std::size_t at, long line_number) {
  source.position_ = std::min(at, source.filled_);
  source.line_number_ = line_number;
  source.end_met_ = false;
  source.peek_met_end_ = false;
}

std::size_t held_position(const InputSource& source) { return source.position_; }

std::string_view buffered_bytes(const InputSource& source) {
  return {source.buffer_.get() + source.position_, source.filled_ - source.position_};
}

std::string_view take_bytes(InputSource& source) {
  if (source.position_ == source.filled_ && !InputSource::read_more(source)) return {};
  const std::string_view bytes(source.buffer_.get() + source.position_,
                               source.filled_ - source.position_);
  source.position_ = source.filled_;
  return bytes;
}

std::size_t pass_line_groups(InputSource& source, int group, LineScan scan) {
  if (source.console_ || source.end_met_ || group <= 0) return 0;
  std::size_t groups = 0;
  for (;;) {
    const char* const base = source.buffer_.get();
    const char* const end = base + source.filled_;
    const char* next = base + source.position_;  // the first line of the next group
    std::size_t passed = 0;
    bool rejected = false;
    for (;;) {
      const char* at = next;
      int lines = 0;
      for (; lines < group; ++lines) {
        const char* lf = scan(at, end);
        if (lf == nullptr) rejected = true;
        if (lf == nullptr || lf == end) break;
        at = lf + 1;
      }
      if (lines < group) break;
      next = at;
      ++passed;
    }
    source.position_ = static_cast<std::size_t>(next - base);
    source.line_number_ += static_cast<long>(passed * static_cast<std::size_t>(group));
    groups += passed;
    if (rejected || !InputSource::read_more(source)) return groups;
  }
}

bool begin_line(InputSource& source, InputLine& line) {
  if (source.end_met_) {
    throw make_error(kErrorBeyondEndOfFile, "READ", source.name_, source.name_);
  }
  std::size_t searched = source.position_;  // the bytes before this hold no LF of the line
  const char* lf = nullptr;
  for (;;) {
    if (source.position_ == source.filled_) {
      if (!InputSource::read_more(source)) {
        source.end_met_ = true;
        return false;
      }
      searched = 0;
    }
    lf = find_lf(source.buffer_.get() + searched, source.filled_ - searched);
    if (lf != nullptr || source.no_more_bytes_ ||
        (source.position_ == 0 && source.filled_ == source.capacity_)) {
      break;
    }
    searched = source.filled_ - source.position_;
    InputSource::read_more(source);
  }
  line.start = source.buffer_.get() + source.position_;
  line.end = lf != nullptr ? lf : source.buffer_.get() + source.filled_;
  line.cursor = line.start;
  if (source.console_ && !InputSource::accept_console_line(source, line)) {
    source.end_met_ = true;
    return false;
  }
  return true;
}

void finish_line(InputSource& source, const InputLine& line) {
  const auto end = static_cast<std::size_t>(line.end - source.buffer_.get());
  if (end < source.filled_) {
    source.position_ = end + 1;
  } else {
    // The last line without LF, or a line longer than the buffer: stream to its LF.
    source.position_ = source.filled_;
    while (InputSource::read_more(source)) {
      const char* lf = find_lf(source.buffer_.get(), source.filled_);
      if (lf != nullptr) {
        source.position_ = static_cast<std::size_t>(lf - source.buffer_.get()) + 1;
        break;
      }
      source.position_ = source.filled_;
    }
  }
  ++source.line_number_;
}

std::string_view peek_line(InputSource& source, long lines_ahead, std::size_t length,
                           bool* found) {
  *found = false;
  std::size_t at = source.position_;  // start of the line after `skipped` line ends
  long skipped = 0;
  for (;;) {
    const char* base = source.buffer_.get();
    while (skipped < lines_ahead) {
      const char* lf = find_lf(base + at, source.filled_ - at);
      if (lf == nullptr) break;
      at = static_cast<std::size_t>(lf - base) + 1;
      ++skipped;
    }
    if (skipped == lines_ahead && at < source.filled_) {
      const std::size_t held = source.filled_ - at;
      const char* lf = find_lf(base + at, std::min(held, length + 1));
      if (lf != nullptr || held > length || source.no_more_bytes_) {
        std::size_t size = lf != nullptr ? static_cast<std::size_t>(lf - (base + at)) : held;
        if (lf != nullptr && size > 0 && base[at + size - 1] == '\r') --size;
        *found = true;
        return {base + at, std::min(size, length)};
      }
    }
    if (source.no_more_bytes_) {
      source.peek_met_end_ = true;
      return {};
    }
    if (source.position_ == 0 && source.filled_ == source.capacity_) return {};
    const std::size_t shift = source.position_;
    InputSource::read_more(source);
    at -= shift;
  }
}

std::string_view peek_bytes(InputSource& source, std::size_t length) {
  while (source.filled_ - source.position_ < length && InputSource::read_more(source)) {
  }
  return buffered_bytes(source);
}

RunError field_error(const InputSource& source, const InputLine& line, const char* field_start,
                     int number) {
  return make_error(number, "READ", source.name(),
                    field_location(source.name(), source.line_number() + 1,
                                   static_cast<long>(field_start - line.start) + 1));
}

}  // namespace saotables
