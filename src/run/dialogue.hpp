// The start-up dialogue: messages on the console, answers typed on standard input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "input/input_source.hpp"
#include "report/console.hpp"

namespace saotables {

struct DialogueStreams {
  InputSource& answers;                   // standard input, console rules
  Console& console;                       // standard output
  std::span<const std::string> arguments; // command-line arguments: names for blank answers
  std::size_t next_argument = 0;          // the first argument not yet taken
  // Standard error, where one line says where the questions went, when the answers are typed
  // on a terminal that does not show the questions (standard output is no terminal); -1 when
  // the questions are in sight, or once the line is written.
  int unseen_questions_fd = -1;
};

// The line on standard error before the first answer is awaited when the questions go
// elsewhere than the terminal the answers are typed on.
inline constexpr std::string_view kUnseenQuestionsHint =
    "saotables: the questions went to standard output, not to this terminal, which waits for "
    "their answers; to run without questions: saotables -o tables.txt month.sao\n";

// Shows the message and reads one answer line as text of `length` characters with the input
// format `format` ("A" or "A30"), blank-filled on the right.
std::string ask_text(DialogueStreams& streams, std::string_view message, std::string_view format,
                     int length);

// The name to open for a file-name answer: the answer without leading and trailing blanks; when
// that is empty, the next command-line argument, or else the name asked for with the prompt
// "UNIT <unit>? " until one is given.
std::string name_to_open(DialogueStreams& streams, const std::string& answer, int unit);

// Shows the menu's lines and reads integer answers until one lies in first..last; a wrong
// answer shows "incorrect entry, try again" and the menu again.
std::int16_t ask_menu(DialogueStreams& streams, std::span<const std::string_view> lines,
                      std::int16_t first, std::int16_t last);

}  // namespace saotables
