#include "report/console.hpp"

#include "core/checked_write.hpp"

namespace saotables {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// What goes before a record's text for its carriage-control character: a blank (and any
// character without a meaning of its own) asks for a new line, which is the line end still
// owed; "0" one more; "1" a new page; "+" a return to the start of the line.
std::string_view carriage_control(const Console& console, char control) {
  switch (control) {
    case '0':
      return console.line_end_owed ? "\r\n\r\n" : kLineEnd;
    case '1':
      return "\r\n\f\b \r";
    case '+':
      return "\r";
    default:
      return console.line_end_owed ? kLineEnd : "";
  }
}

void put(const Console& console, std::string_view bytes) {
  if (console.silent) return;
  write_all_bytes(console.fd, bytes, console.name);
}

}  // namespace

void write_console_record(Console& console, std::string_view record) {
  const char control = record.empty() ? ' ' : record.front();
  put(console, carriage_control(console, control));
  if (record.size() > 1) put(console, record.substr(1));
  console.line_end_owed = true;
  console.answer_on_line = false;
}

void write_console_prompt(Console& console, std::string_view text) {
  if (console.line_end_owed) put(console, kLineEnd);
  put(console, text);
  console.line_end_owed = true;
  console.answer_on_line = true;
}

void console_before_read(Console& console) {
  if (console.line_end_owed && !console.answer_on_line) {
    put(console, kLineEnd);
    console.line_end_owed = false;
  }
}

void console_after_read(Console& console) {
  // At a terminal the operator's Enter has ended the line; a piped answer has not.
  if (console.interactive) console.line_end_owed = false;
  console.answer_on_line = false;
}

void console_end_run(Console& console) {
  if (console.line_end_owed) put(console, kLineEnd);
  console.line_end_owed = false;
}

}  // namespace saotables
