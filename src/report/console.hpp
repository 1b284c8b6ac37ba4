// The console as a destination of records. Every record's first character is carriage
// control and is not shown; a record's line end (CR LF) is written late: before the next
// record, before the next line is read, or at the end of the run. Nothing is written before
// the first record of the run. Failed writes throw the WRITE errors of the output file
// (F6422, F6421, F6423) naming `name`. A console may hold what it writes in a room of fixed
// size and write it out a block at a time (hold_console_writes): the same bytes reach the file,
// in the same order, in fewer writes.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace saotables {

// What erases a progress line drawn at a terminal: back to the line's start, the line cleared.
constexpr std::string_view kEraseProgressLine = "\r\x1b[K";

struct Console {
  int fd = 1;                  // standard output, or standard error for the ERR device
  std::string name = "CON";    // the name in error reports
  bool interactive = false;    // standard input and this output are both terminals
  bool line_end_owed = false;  // the last record's CR LF is not yet written
  bool answer_on_line = false; // a prompt was written; the answer is read on its line
  bool silent = false;         // shows nothing (the notices of a quiet run)
  std::span<char> room{};      // when not empty, what is written is held here first
  std::size_t held = 0;        // the bytes of `room` not yet written
  bool progress_shown = false; // a progress line stands on the terminal's line: the next write
                               // erases it first (report/progress_display.hpp)
};

// Writes one record in the console form; record[0] is the carriage-control character
// (an empty record shows as an empty line): a blank, and any character without a meaning of
// its own such as the form feed of a page header, a new line before the text; "0" two new
// lines (one when no line end is owed); "1" CR LF, form feed, backspace, blank and CR; "+"
// CR alone.
void write_console_record(Console& console, std::string_view record);

// Writes a prompt such as "UNIT 10? " at the start of a new line, without a line end: the
// answer is typed on that same line, and its line end is owed like a record's.
void write_console_prompt(Console& console, std::string_view text);

// Call before a line is read from standard input, and after it has been read. Before the
// read the owed line end is written, unless the answer goes on a prompt's line, and then what
// is held; after it, at a terminal (`interactive`) nothing is owed any more, since the
// operator's Enter ended the line; with piped answers a prompt's line end is still owed.
void console_before_read(Console& console);
void console_after_read(Console& console);

// Writes the line end still owed, at the end of the run, and what is held.
void console_end_run(Console& console);

// From now on what the console writes is held in `room` and written out when the room is full,
// before a line is read (console_before_read), at the end of the run and when the holding ends.
// Whoever holds must end the holding before anything else is written to the same file, and
// before `room` goes.
void hold_console_writes(Console& console, std::span<char> room);

// Ends the holding: what is held is written out (a failed write is not tried again, and its
// error is thrown), and from then on the console writes directly. Nothing happens when the
// console holds nothing.
void end_console_holding(Console& console);

}  // namespace saotables
