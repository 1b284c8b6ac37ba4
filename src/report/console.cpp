#include "report/console.hpp"

#include <algorithm>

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

// What is held, taken out of the room before it is written: a failed write is not tried again.
std::string_view take_held(Console& console) {
  const std::string_view bytes(console.room.data(), console.held);
  console.held = 0;
  return bytes;
}

void write_bytes(Console& console, std::string_view bytes) {
  if (bytes.empty()) return;
  if (console.progress_shown) {
    console.progress_shown = false;
    write_all_bytes(console.fd, kEraseProgressLine, console.name);
  }
  write_all_bytes(console.fd, bytes, console.name);
}

void write_held(Console& console) { write_bytes(console, take_held(console)); }

void put(Console& console, std::string_view bytes) {
  if (console.silent) return;
  if (console.room.empty()) return write_bytes(console, bytes);
  while (!bytes.empty()) {
    if (console.held == console.room.size()) write_held(console);
    const std::size_t taken = std::min(bytes.size(), console.room.size() - console.held);
    std::copy_n(bytes.data(), taken, console.room.data() + console.held);
    console.held += taken;
    bytes.remove_prefix(taken);
  }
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
  write_held(console);
}

void console_after_read(Console& console) {
  // At a terminal the operator's Enter has ended the line; a piped answer has not.
  if (console.interactive) console.line_end_owed = false;
  console.answer_on_line = false;
}

void console_end_run(Console& console) {
  if (console.line_end_owed) put(console, kLineEnd);
  console.line_end_owed = false;
  write_held(console);
}

void hold_console_writes(Console& console, std::span<char> room) {
  write_held(console);
  console.room = room;
}

void end_console_holding(Console& console) {
  // The room is given up first: should the write fail, nothing is left in a room that goes.
  const std::string_view bytes = take_held(console);
  console.room = {};
  write_bytes(console, bytes);
}

}  // namespace saotables
