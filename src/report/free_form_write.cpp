#include <algorithm>
#include <array>
#include <stdexcept>

#include "report/field_edits.hpp"
#include "report/formatted_write.hpp"
#include "core/run_error.hpp"

namespace saotables {

namespace {

// A free-form record: the carriage-control blank and 79 characters of room.
constexpr std::size_t kFreeFormRecord = 80;
constexpr std::size_t kIntegerWidth = 11;  // one more after another integer

struct FreeFormRecord {
  std::array<char, kFreeFormRecord> text;
  std::size_t length = 0;
};

void begin_line(FreeFormRecord& record) {
  record.text[0] = ' ';
  record.length = 1;
}

void end_line(Console& console, const FreeFormRecord& record) {
  write_console_record(console, std::string_view(record.text.data(), record.length));
}

void append(FreeFormRecord& record, std::string_view text) {
  std::copy(text.begin(), text.end(), record.text.begin() + record.length);
  record.length += text.size();
}

// A text that does not fit in the room left is split there and goes on on the next record.
void put_text(Console& console, FreeFormRecord& record, std::string_view text) {
  while (text.size() >= kFreeFormRecord - record.length) {
    const std::size_t room = kFreeFormRecord - record.length;
    append(record, text.substr(0, room));
    text.remove_prefix(room);
    end_line(console, record);
    begin_line(record);
  }
  append(record, text);
}

// An integer that does not fit in the room left begins the next record, its leading blanks
// serving as that record's carriage control.
void put_integer(Console& console, FreeFormRecord& record, std::int32_t value,
                 std::size_t width) {
  if (width > kFreeFormRecord) {
    throw make_error(kErrorNumericFieldTooBig, "WRITE", console.name, console.name);
  }
  if (width >= kFreeFormRecord - record.length) {
    end_line(console, record);
    record.length = 0;
  }
  edit_integer(std::span(record.text).subspan(record.length, width), value);
  record.length += width;
}

}  // namespace

void write_free_form(Console& console, std::span<const OutputItem> items) {
  FreeFormRecord record;
  begin_line(record);
  bool after_integer = false;
  for (const OutputItem& item : items) {
    switch (item.kind) {
      case OutputItem::Kind::text:
        put_text(console, record, item.text);
        break;
      case OutputItem::Kind::integer:
        put_integer(console, record, item.integer, kIntegerWidth + (after_integer ? 1 : 0));
        break;
      case OutputItem::Kind::real:
        throw std::logic_error("console messages hold texts and integers only");
    }
    after_integer = item.kind == OutputItem::Kind::integer;
  }
  end_line(console, record);
}

}  // namespace saotables
