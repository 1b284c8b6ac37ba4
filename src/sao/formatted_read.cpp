#include "sao/formatted_read.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/run_error.hpp"
#include "sao/field_check.hpp"
#include "sao/field_values.hpp"

namespace saotables {

namespace {

// The characters of a numeric field at the cursor: at most `width` of them, cut short by a
// CR or the line end, which stay in place, or by a comma, which is consumed.
struct FieldSpan {
  const char* first;
  const char* last;
};

FieldSpan take_field(InputLine& line, int width) {
  const char* first = line.cursor;
  const char* stop = first + std::min<std::ptrdiff_t>(width, line.end - first);
  const char* p = first;
  while (p < stop && *p != '\r' && *p != ',') ++p;
  line.cursor = p < stop && *p == ',' ? p + 1 : p;
  return {first, p};
}

// A text field into one item of item.size() characters (an empty item: read and dropped).
void take_text(InputLine& line, int width, std::span<char> item, std::size_t item_length) {
  const std::size_t w = width == 0 ? item_length : static_cast<std::size_t>(width);
  const std::size_t skip = w > item_length ? w - item_length : 0;
  const char* first = line.cursor;
  const char* stop =
      first + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(w), line.end - first);
  const void* cr = std::memchr(first, '\r', static_cast<std::size_t>(stop - first));
  if (cr != nullptr) stop = static_cast<const char*>(cr);
  const char* from = std::min(first + skip, stop);
  line.cursor = stop;
  if (item.empty()) return;
  const auto taken = static_cast<std::size_t>(stop - from);
  std::copy(from, stop, item.begin());
  std::fill(item.begin() + static_cast<std::ptrdiff_t>(taken), item.end(), ' ');
}

// How many of `count` items are stored in `size` elements.
int stored_items(std::size_t size, int count) {
  return size < static_cast<std::size_t>(std::max(count, 0)) ? static_cast<int>(size) : count;
}

void require_edits(const InputFormat& format, InputEdit first, InputEdit second) {
  if (format.count <= 0) throw std::logic_error("input format without descriptors");
  for (int i = 0; i < format.count; ++i) {
    const InputEdit edit = format.descriptors[static_cast<std::size_t>(i)].edit;
    if (edit != first && edit != second) {
      throw std::logic_error("input format does not match the items read");
    }
  }
}

// Reads the fields of one descriptor on the current line, items from `item` on. Numeric
// fields from `stored` on are only validated: a run of them that the quick check accepts as a
// whole is passed over at once, and otherwise each goes through read_field, whose field reader
// reports the first field in error exactly where it stands.
template <typename ReadField>
void read_descriptor(InputLine& line, const InputDescriptor& descriptor, int& item, int count,
                     int stored, ReadField& read_field) {
  int r = 0;
  while (r < descriptor.repeat && item < count && item < stored) {
    read_field(line, descriptor, item++);
    ++r;
  }
  const int run = std::min(descriptor.repeat - r, count - item);
  if (run <= 0) return;
  if (check_fields(line.cursor, line.end, descriptor.edit, descriptor.width, run)) {
    line.cursor += static_cast<std::ptrdiff_t>(descriptor.width) * run;
    item += run;
    return;
  }
  for (int i = 0; i < run; ++i) read_field(line, descriptor, item++);
}

// The read step: starts at column 1 of the next line, takes `count` fields with the format's
// descriptors (starting the format again on a new line when they are used up) and skips the
// rest of the line it stops in. read_field(line, descriptor, item) reads one field; items from
// `stored` on are dropped.
template <typename ReadField>
ReadResult read_step(InputSource& source, const InputFormat& format, int count, int stored,
                     ReadField&& read_field) {
  if (source.end_met) {
    throw make_error(6405, "READ", source.name, source.name);
  }
  InputLine line;
  if (!begin_line(source, line)) {
    source.end_met = true;
    return ReadResult::end_of_file;
  }
  int item = 0;
  for (;;) {
    for (int k = 0; k < format.count && item < count; ++k) {
      read_descriptor(line, format.descriptors[static_cast<std::size_t>(k)], item, count, stored,
                      read_field);
    }
    if (item >= count) break;
    finish_line(source, line);
    if (!begin_line(source, line)) {
      source.end_met = true;
      return ReadResult::end_of_file;
    }
  }
  finish_line(source, line);
  return ReadResult::complete;
}

}  // namespace

ReadResult FormattedRead(InputSource& source, const InputFormat& format,
                         std::span<std::int16_t> items, int count) {
  require_edits(format, InputEdit::integer, InputEdit::hex);
  return read_step(source, format, count, stored_items(items.size(), count),
                   [&](InputLine& line, const InputDescriptor& descriptor, int item) {
                     const FieldSpan field = take_field(line, descriptor.width);
                     std::int16_t value = 0;
                     const int error = descriptor.edit == InputEdit::hex
                                           ? hex_field_value(field.first, field.last, value)
                                           : integer_field_value(field.first, field.last, value);
                     if (error != 0) throw field_error(source, line, field.first, error);
                     if (static_cast<std::size_t>(item) < items.size()) {
                       items[static_cast<std::size_t>(item)] = value;
                     }
                   });
}

ReadResult FormattedRead(InputSource& source, const InputFormat& format, std::span<float> items,
                         int count) {
  require_edits(format, InputEdit::real, InputEdit::real);
  return read_step(source, format, count, stored_items(items.size(), count),
                   [&](InputLine& line, const InputDescriptor& descriptor, int item) {
                     const FieldSpan field = take_field(line, descriptor.width);
                     float value = 0.0F;
                     const int error =
                         real_field_value(field.first, field.last, descriptor.decimals, value);
                     if (error != 0) throw field_error(source, line, field.first, error);
                     if (static_cast<std::size_t>(item) < items.size()) {
                       items[static_cast<std::size_t>(item)] = value;
                     }
                   });
}

ReadResult FormattedRead(InputSource& source, const InputFormat& format, std::span<char> text,
                         int item_length, int count) {
  require_edits(format, InputEdit::text, InputEdit::text);
  if (item_length <= 0) throw std::logic_error("text items without length");
  const auto length = static_cast<std::size_t>(item_length);
  const std::size_t stored = text.size() / length;
  return read_step(source, format, count, count,
                   [&](InputLine& line, const InputDescriptor& descriptor, int item) {
                     const auto index = static_cast<std::size_t>(item);
                     take_text(line, descriptor.width,
                               index < stored ? text.subspan(index * length, length)
                                              : std::span<char>(),
                               length);
                   });
}

}  // namespace saotables
