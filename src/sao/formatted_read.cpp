#include "sao/formatted_read.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/run_error.hpp"
#include "sao/field_check.hpp"
#include "sao/field_runs.hpp"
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
  for (const char* p = first; p < stop; ++p) {
    if (*p == '\r') {
      stop = p;
      break;
    }
  }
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

// Passes over `columns` columns of text at the cursor, stopping short at a CR or the line end
// as the text fields there would.
void skip_text(InputLine& line, std::size_t columns) {
  const auto left = static_cast<std::size_t>(line.end - line.cursor);
  const char* stop = line.cursor + std::min(columns, left);
  const void* cr = std::memchr(line.cursor, '\r', static_cast<std::size_t>(stop - line.cursor));
  line.cursor = cr != nullptr ? static_cast<const char*>(cr) : stop;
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

// Reads the fields of one descriptor on the current line, items from `item` on: the run of
// them on this line at once when read_run(line, descriptor, item, run) can (it returns
// whether it did), and otherwise field by field with read_field(line, descriptor, item),
// whose field reader reports the first field in error exactly where it stands.
template <typename ReadField, typename ReadRun>
void read_descriptor(InputLine& line, const InputDescriptor& descriptor, int& item, int count,
                     ReadField& read_field, ReadRun& read_run) {
  const int run = std::min(descriptor.repeat, count - item);
  if (run <= 0) return;
  if (read_run(line, descriptor, item, run)) {
    item += run;
    return;
  }
  for (int i = 0; i < run; ++i) read_field(line, descriptor, item++);
}

// Whether the first `items` fields of the format on the line run past the line's end: one of
// them is cut short by the end, where neither its width, nor a comma, nor a CR (which ends the
// line's fields) ends it first. Fields are found as take_field finds them.
bool fields_run_past_end(const InputLine& line, const InputFormat& format, int items) {
  const char* p = line.start;
  for (int k = 0; k < format.count && items > 0; ++k) {
    const InputDescriptor& descriptor = format.descriptors[static_cast<std::size_t>(k)];
    for (int i = 0; i < descriptor.repeat && items > 0; ++i, --items) {
      const bool reaches_end = line.end - p < descriptor.width;
      const char* const stop = reaches_end ? line.end : p + descriptor.width;
      while (p < stop && *p != '\r' && *p != ',') ++p;
      if (p == line.end && reaches_end) return true;
      if (p < stop && *p == '\r') return false;
      if (p < stop) ++p;  // the comma
    }
  }
  return false;
}

// The read step: starts at column 1 of the next line, takes `count` fields with the format's
// descriptors (starting the format again on a new line when they are used up) and skips the
// rest of the line it stops in. With ShortLastLine::cut, a last line without LF whose fields
// run past its end makes the step end_of_file, the line read and passed.
template <typename ReadField, typename ReadRun>
ReadResult read_step(InputSource& source, const InputFormat& format, int count,
                     ShortLastLine last, ReadField&& read_field, ReadRun&& read_run) {
  InputLine line;
  if (!begin_line(source, line)) return ReadResult::end_of_file;
  int item = 0;
  int line_first = 0;  // the first item of the line
  for (;;) {
    for (int k = 0; k < format.count && item < count; ++k) {
      read_descriptor(line, format.descriptors[static_cast<std::size_t>(k)], item, count,
                      read_field, read_run);
    }
    if (item >= count) break;
    finish_line(source, line);
    if (!begin_line(source, line)) return ReadResult::end_of_file;
    line_first = item;
  }
  const bool cut = last == ShortLastLine::cut && line_ends_without_lf(source, line) &&
                   fields_run_past_end(line, format, item - line_first);
  finish_line(source, line);
  return cut ? ReadResult::end_of_file : ReadResult::complete;
}

// A run of `run` numeric fields at the cursor that are read as a whole: the first `kept` of
// them converted many at a time by store_run(first field, count) where they have its shape
// (sao/field_runs.hpp), the rest (or all of them) accepted by the quick check, and the kept
// ones among those converted by store(field start, index in the run); the cursor passes them
// all. Returns false when the fields are not read so, the cursor left in place (values stored
// by then are the field reader's, which the reading field by field stores again).
template <typename Store, typename StoreRun>
bool read_checked_run(InputLine& line, const InputDescriptor& descriptor, int run, int kept,
                      Store&& store, StoreRun&& store_run) {
  const auto width = static_cast<std::ptrdiff_t>(descriptor.width);
  const bool converted = kept > 0 && line.end - line.cursor >= width * kept &&
                         store_run(line.cursor, kept);
  const int checked_from = converted ? kept : 0;
  if (!check_fields(line.cursor + width * checked_from, line.end, descriptor.edit,
                    descriptor.width, run - checked_from, descriptor.exponent_form)) {
    return false;
  }
  if (!converted) {
    for (int i = 0; i < kept; ++i) store(line.cursor + width * i, i);
  }
  line.cursor += width * run;
  return true;
}

// The last real field of at most 8 columns converted in a read, with its value: fields repeat
// (9999.000 stands for every absent value), and the same characters give the same value.
struct RecentReal {
  bool set = false;
  int width = 0;
  int decimals = 0;
  std::uint64_t bytes = 0;
  float value = 0.0F;
};
constexpr int kWidestRecentReal = 8;

std::uint64_t field_bytes(const char* field, int width) {
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, field, static_cast<std::size_t>(width));
  return bytes;
}

// Whether the field is the recent one; if so, sets its value.
bool recent_value(const RecentReal& recent, const char* field, const InputDescriptor& descriptor,
                  float& value) {
  if (!recent.set || descriptor.width != recent.width || descriptor.decimals != recent.decimals ||
      field_bytes(field, recent.width) != recent.bytes) {
    return false;
  }
  value = recent.value;
  return true;
}

void keep_recent(RecentReal& recent, const char* field, const InputDescriptor& descriptor,
                 float value) {
  if (descriptor.width > kWidestRecentReal) return;
  recent = {true, descriptor.width, descriptor.decimals, field_bytes(field, descriptor.width),
            value};
}

}  // namespace

ReadResult read_formatted(InputSource& source, const InputFormat& format,
                          std::span<std::int16_t> items, int count, ShortLastLine last) {
  require_edits(format, InputEdit::integer, InputEdit::hex);
  const int stored = stored_items(items.size(), count);
  return read_step(
      source, format, count, last,
      [&](InputLine& line, const InputDescriptor& descriptor, int item) {
        const FieldSpan field = take_field(line, descriptor.width);
        std::int16_t value = 0;
        const int error = descriptor.edit == InputEdit::hex
                              ? hex_field_value(field.first, field.last, value)
                              : integer_field_value(field.first, field.last, value);
        if (error != 0) throw field_error(source, line, field.first, error);
        if (item < stored) items[static_cast<std::size_t>(item)] = value;
      },
      [&](InputLine& line, const InputDescriptor& descriptor, int item, int run) {
        return read_checked_run(
            line, descriptor, run, std::clamp(stored - item, 0, run),
            [&](const char* field, int i) {
              items[static_cast<std::size_t>(item + i)] =
                  checked_integer_value(field, descriptor.width);
            },
            [&](const char* first, int kept) {
              return descriptor.edit == InputEdit::integer &&
                     integer_run_values(first, descriptor.width, kept,
                                        &items[static_cast<std::size_t>(item)]);
            });
      });
}

ReadResult read_formatted(InputSource& source, const InputFormat& format, std::span<float> items,
                          int count, ShortLastLine last) {
  require_edits(format, InputEdit::real, InputEdit::real);
  const int stored = stored_items(items.size(), count);
  RecentReal recent;
  return read_step(
      source, format, count, last,
      [&](InputLine& line, const InputDescriptor& descriptor, int item) {
        const FieldSpan field = take_field(line, descriptor.width);
        float value = 0.0F;
        if (quick_real_value(field.first, field.last, descriptor.decimals, value) !=
            FieldCheck::accepted) {
          const int error = real_field_value(field.first, field.last, descriptor.decimals, value);
          if (error != 0) throw field_error(source, line, field.first, error);
        }
        if (item < stored) items[static_cast<std::size_t>(item)] = value;
      },
      [&](InputLine& line, const InputDescriptor& descriptor, int item, int run) {
        return read_checked_run(
            line, descriptor, run, std::clamp(stored - item, 0, run),
            [&](const char* field, int i) {
              float& value = items[static_cast<std::size_t>(item + i)];
              if (recent_value(recent, field, descriptor, value)) return;
              const char* last = field + descriptor.width;
              if (quick_real_value(field, last, descriptor.decimals, value) !=
                  FieldCheck::accepted) {
                const int error = real_field_value(field, last, descriptor.decimals, value);
                if (error != 0) throw field_error(source, line, field, error);
              }
              keep_recent(recent, field, descriptor, value);
            },
            [&](const char* first, int kept) {
              return real_run_values(first, descriptor.width, kept,
                                     &items[static_cast<std::size_t>(item)]);
            });
      });
}

ReadResult read_formatted(InputSource& source, const InputFormat& format, std::span<char> text,
                          int item_length, int count) {
  require_edits(format, InputEdit::text, InputEdit::text);
  if (item_length <= 0) throw std::logic_error("text items without length");
  const auto length = static_cast<std::size_t>(item_length);
  const std::size_t stored = text.size() / length;
  return read_step(
      source, format, count, ShortLastLine::read,
      [&](InputLine& line, const InputDescriptor& descriptor, int item) {
        const auto index = static_cast<std::size_t>(item);
        take_text(line, descriptor.width,
                  index < stored ? text.subspan(index * length, length) : std::span<char>(),
                  length);
      },
      [&](InputLine& line, const InputDescriptor& descriptor, int item, int run) {
        const std::size_t width =
            descriptor.width == 0 ? length : static_cast<std::size_t>(descriptor.width);
        const auto first = static_cast<std::size_t>(item);
        const std::size_t columns = width * static_cast<std::size_t>(run);
        if (first >= stored) {  // dropped text
          skip_text(line, columns);
          return true;
        }
        if (width != length || first + static_cast<std::size_t>(run) > stored) return false;
        // Items as wide as their fields: the run's characters as they stand, blank-filled
        // from a CR or the line end on.
        const char* from = line.cursor;
        skip_text(line, columns);
        const auto taken = static_cast<std::size_t>(line.cursor - from);
        const auto into = text.begin() + static_cast<std::ptrdiff_t>(first * length);
        std::copy(from, line.cursor, into);
        std::fill(into + static_cast<std::ptrdiff_t>(taken),
                  into + static_cast<std::ptrdiff_t>(columns), ' ');
        return true;
      });
}

}  // namespace saotables
