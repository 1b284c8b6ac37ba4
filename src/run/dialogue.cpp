/*
 * Puts the questions on the console and turns what is typed into text, file names and menu
 * numbers. Both kinds of read, formatted text and free-form integer, stand between before_answer
 * and console_after_read. The streams object carries state from one question to the next: how many
 * arguments have been used up as names, and whether the hint on standard error is still due.
 */
#include "run/dialogue.hpp"

#include <array>

#include "core/checked_write.hpp"
#include "core/run_error.hpp"
#include "core/trimmed_text.hpp"
#include "report/formatted_write.hpp"
#include "sao/formatted_read.hpp"
#include "sao/free_form_read.hpp"
#include "sao/input_format.hpp"

namespace saotables {

namespace {

constexpr int kPromptAnswerLength = 81;

void show(Console& console, std::string_view message) {
  const std::array items{text_item(message)};
  write_free_form(console, items);
}

// Once, before the first answer is awaited; a line that cannot be written changes nothing.
void before_answer(DialogueStreams& streams) {
  if (streams.unseen_questions_fd >= 0) {
    (void)wrote_all_bytes(streams.unseen_questions_fd, kUnseenQuestionsHint);
    streams.unseen_questions_fd = -1;
  }
  console_before_read(streams.console);
}

std::string read_text(DialogueStreams& streams, std::string_view format, int length) {
  std::string text(static_cast<std::size_t>(length), ' ');
  before_answer(streams);
  const ReadResult result = read_formatted(streams.answers, parse_input_format(format),
                                           std::span(text.data(), text.size()), length, 1);
  console_after_read(streams.console);
  // The end of the input leaves by exception, so the loop in name_to_open cannot go on asking for
  // a name that will never come.
  if (result == ReadResult::end_of_file) {
    throw make_error(kErrorEndOfFile, "READ", streams.answers.name(), streams.answers.name());
  }
  return text;
}

}  // namespace

std::string ask_text(DialogueStreams& streams, std::string_view message, std::string_view format,
                     int length) {
  show(streams.console, message);
  return read_text(streams, format, length);
}

std::string name_to_open(DialogueStreams& streams, const std::string& answer, int unit) {
  std::string name(trimmed(answer));
  if (!name.empty()) return name;
  // The index moves past blank arguments too and stays in streams, so no argument serves two
  // questions: with "" and "a.sao", the first blank answer takes "a.sao" and leaves next_argument
  // at 2.
  while (streams.next_argument < streams.arguments.size()) {
    name = trimmed(streams.arguments[streams.next_argument++]);
    if (!name.empty()) return name;
  }
  const std::string prompt = "UNIT " + std::to_string(unit) + "? ";
  while (name.empty()) {
    show(streams.console, "File name missing or blank - please enter file name");
    write_console_prompt(streams.console, prompt);
    name = trimmed(read_text(streams, "A", kPromptAnswerLength));
  }
  return name;
}

std::int16_t ask_menu(DialogueStreams& streams, std::span<const std::string_view> lines,
                      std::int16_t first, std::int16_t last) {
  // Declared outside the loop because each read is handed the answer before it, 0 at first.
  std::int16_t answer = 0;
  for (;;) {
    for (const std::string_view line : lines) show(streams.console, line);
    before_answer(streams);
    answer = read_free_form_integer(streams.answers, answer);
    console_after_read(streams.console);
    if (answer >= first && answer <= last) return answer;
    show(streams.console, "incorrect entry, try again");
  }
}

}  // namespace saotables
