#include "report/formatted_write.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "report/field_edits.hpp"
#include "core/run_error.hpp"

namespace saotables {

namespace {

// The longest record of the output file (its record length); the formats in use write at
// most 125 characters.
constexpr std::size_t kRecordLength = 9000;

enum class Destination { file, cell, console };

struct RecordTarget {
  Destination destination = Destination::file;
  OutputFile* file = nullptr;
  Console* console = nullptr;
  std::string_view name;  // in error reports
};

// The state of a write: the record being built, its length and the blanks owed by nX.
struct WriteState {
  std::span<char> record;
  std::size_t length = 0;
  std::size_t pending_blanks = 0;
  int records_begun = 0;
};

[[noreturn]] void fail(const RecordTarget& target, int number) {
  throw make_error(number, "WRITE", target.name, target.name);
}

void begin_record(WriteState& state, const RecordTarget& target) {
  // A cell holds exactly one record.
  if (target.destination == Destination::cell && state.records_begun > 0) {
    fail(target, kErrorInternalFileOverflow);
  }
  ++state.records_begun;
  state.length = 0;
  state.pending_blanks = 0;
}

// Blanks owed at the end of a record are never written.
void end_record(WriteState& state, const RecordTarget& target) {
  const std::string_view record(state.record.data(), state.length);
  switch (target.destination) {
    case Destination::file:
      write_file_record(*target.file, record);
      break;
    case Destination::console:
      write_console_record(*target.console, record);
      break;
    case Destination::cell:
      std::fill(state.record.begin() + static_cast<std::ptrdiff_t>(state.length),
                state.record.end(), ' ');
      break;
  }
  state.length = 0;
  state.pending_blanks = 0;
}

// The columns of the next field, after the blanks owed before it.
std::span<char> claim_field(WriteState& state, const RecordTarget& target, std::size_t width) {
  if (state.pending_blanks + width > state.record.size() - state.length) {
    fail(target, kErrorInternalFileOverflow);
  }
  std::fill_n(state.record.begin() + static_cast<std::ptrdiff_t>(state.length),
              state.pending_blanks, ' ');
  state.length += state.pending_blanks;
  state.pending_blanks = 0;
  const std::span<char> field = state.record.subspan(state.length, width);
  state.length += width;
  return field;
}

// Each item's kind must be its descriptor's kind.
void check_kind(const RecordTarget& target, OutputEdit edit, OutputItem::Kind kind) {
  switch (kind) {
    case OutputItem::Kind::text:
      if (edit != OutputEdit::text && edit != OutputEdit::text_width) {
        fail(target, kErrorTextEditExpected);
      }
      return;
    case OutputItem::Kind::integer:
      if (edit != OutputEdit::integer) fail(target, kErrorIntegerEditExpected);
      return;
    case OutputItem::Kind::real:
      if (edit != OutputEdit::real) fail(target, kErrorRealEditExpected);
      return;
  }
}

void write_field(WriteState& state, const RecordTarget& target,
                 const OutputDescriptor& descriptor, const OutputItem& item) {
  check_kind(target, descriptor.edit, item.kind);
  const auto width = static_cast<std::size_t>(descriptor.width);
  switch (descriptor.edit) {
    case OutputEdit::text: {
      const std::span<char> field = claim_field(state, target, item.text.size());
      std::copy(item.text.begin(), item.text.end(), field.begin());
      return;
    }
    case OutputEdit::text_width:
      return edit_text_width(claim_field(state, target, width), item.text);
    case OutputEdit::integer:
      return edit_integer(claim_field(state, target, width), item.integer);
    case OutputEdit::real:
      return edit_real(claim_field(state, target, width), descriptor.decimals, item.real);
    case OutputEdit::blanks:
    case OutputEdit::record_end:
      return;
  }
}

// Takes the descriptors in order, each data descriptor taking the next item; the write ends
// at a data descriptor that finds no item left, or at the end of the format when none is
// left; with items left the format begins again on a new record.
void write_records(WriteState& state, const RecordTarget& target, const OutputFormat& format,
                   std::span<const OutputItem> items) {
  begin_record(state, target);
  std::size_t next = 0;
  for (;;) {
    const std::size_t first_of_pass = next;
    for (int d = 0; d < format.count; ++d) {
      const OutputDescriptor& descriptor = format.descriptors[static_cast<std::size_t>(d)];
      switch (descriptor.edit) {
        case OutputEdit::blanks:
          state.pending_blanks += static_cast<std::size_t>(descriptor.width);
          break;
        case OutputEdit::record_end:
          end_record(state, target);
          begin_record(state, target);
          break;
        default:
          for (int copy = 0; copy < descriptor.repeat; ++copy) {
            if (next == items.size()) return end_record(state, target);
            write_field(state, target, descriptor, items[next++]);
          }
      }
    }
    if (next == items.size()) return end_record(state, target);
    if (next == first_of_pass) {
      throw std::logic_error("output format without a data descriptor for its items");
    }
    end_record(state, target);
    begin_record(state, target);
  }
}

}  // namespace

void write_formatted(OutputFile& file, const OutputFormat& format,
                     std::span<const OutputItem> items) {
  std::array<char, kRecordLength> record;
  WriteState state{record};
  write_records(state, RecordTarget{Destination::file, &file, nullptr, file.name}, format,
                items);
}

void write_formatted(std::span<char> cell, const OutputFormat& format,
                     std::span<const OutputItem> items) {
  WriteState state{cell};
  write_records(state, RecordTarget{Destination::cell, nullptr, nullptr, "internal"}, format,
                items);
}

void write_formatted(Console& console, const OutputFormat& format,
                     std::span<const OutputItem> items) {
  std::array<char, kRecordLength> record;
  WriteState state{record};
  write_records(state, RecordTarget{Destination::console, nullptr, &console, console.name},
                format, items);
}

}  // namespace saotables
