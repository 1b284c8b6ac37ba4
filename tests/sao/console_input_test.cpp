// Answers typed at the console: text answers read with A and A30, integer answers read
// free-form, the length limit of a typed line and the end of the input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "core/run_error.hpp"
#include "sao/formatted_read.hpp"
#include "sao/free_form_read.hpp"
#include "support/run_error_of.hpp"

namespace saotables {
namespace {

// Typed text is held in memory or sent through a pipe, opened as a console source named CON, and
// handed to the text reader or the integer reader. The source keeps its place between reads, so
// the order of the calls in a test decides which line each one gets. The end of the input shows in
// two ways: a text read returns end_of_file, while an integer read throws error 6501.
InputSource console_of(const std::string& typed) {
  return make_memory_source(typed, "CON", SourceKind::console);
}

// A text answer of `length` characters, or "<end>" at the end of the input.
std::string text_answer(InputSource& console, int length, const char* format = "A") {
  // The '?' filling shows any character the read leaves unset, since the tests expect blanks after
  // a short answer.
  std::string text(static_cast<std::size_t>(length), '?');
  if (read_formatted(console, parse_input_format(format), std::span<char>(text), length, 1) ==
      ReadResult::end_of_file) {
    return "<end>";
  }
  return text;
}

// The length must not be below the size of the text: the unsigned subtraction would wrap around
// and the string constructor would throw.
std::string padded(const std::string& text, std::size_t length) {
  return text + std::string(length - text.size(), ' ');
}

TEST(ConsoleText, OneTypedLineForEachAnswer) {
  InputSource console = console_of("  data.sao  trailing words\r\nSTATION\nx");
  EXPECT_EQ(text_answer(console, 40), padded("  data.sao  trailing words", 40));
  EXPECT_EQ(text_answer(console, 30, "A30"), padded("STATION", 30));
  EXPECT_EQ(text_answer(console, 30, "A30"), padded("x", 30));  // last line without LF
  EXPECT_EQ(text_answer(console, 30, "A30"), "<end>");
}

TEST(ConsoleText, LineLengthLimit) {
  const std::string longest(130, 'n');
  {
    // The same 130 characters end in CR LF, in LF and in nothing, so the line end is not counted
    // against the limit.
    InputSource console = console_of(longest + "\r\n" + longest + "\n" + longest);
    EXPECT_EQ(text_answer(console, 40), std::string(40, 'n'));
    EXPECT_EQ(text_answer(console, 40), std::string(40, 'n'));
    EXPECT_EQ(text_answer(console, 40), std::string(40, 'n'));
  }
  // All of these go past 130 characters. In the third, just the CR next to the LF belongs to the
  // line end, so the extra CR counts as character 131.
  for (const std::string& typed : {longest + "n\n", longest + "n\r\n", longest + "\r\r\n",
                                   longest + "n", std::string(5000, 'n') + "\n"}) {
    SCOPED_TRACE(typed.size());
    InputSource console = console_of("first\n" + typed);
    text_answer(console, 40);
    const std::optional<RunError> error = saotables::testing::run_error_of([&] {
      text_answer(console, 40);
    });
    ASSERT_TRUE(error.has_value()) << "no error";
    EXPECT_EQ(error->number, 6407);
    EXPECT_EQ(error->operation, "READ");
    EXPECT_EQ(error->file, "CON");
    EXPECT_EQ(error->message, "terminal buffer overflow");
    EXPECT_EQ(error->location, "CON line 2");
  }
}

TEST(ConsoleText, CtrlZLineIsTheEndOfTheInput) {
  // A Ctrl-Z that is the last character of a line ends the input, and what was typed before it,
  // such as abc, is not given as an answer.
  for (const std::string& typed : {std::string("\x1a\r\n"), std::string("abc\x1a\n"),
                                   std::string("\x1a"), std::string()}) {
    InputSource console = console_of(typed);
    EXPECT_EQ(text_answer(console, 40), "<end>");
  }
  // Ctrl-Z elsewhere in the line is a character like any other
  InputSource console = console_of("a\x1a" "b\r\n");
  // The literals are split before the b because a hex escape takes in all hex digits that follow
  // it.
  EXPECT_EQ(text_answer(console, 3), "a\x1a" "b");
}

struct AnswerCase {
  std::string typed;
  std::vector<int> answers;  // the values read one after another
  int error;                 // the error the read after them throws, 0 for none
  const char* location;
};

TEST(FreeFormReadInteger, IntegerAnswers) {
  // A read takes the first value of a line and drops the rest, so "-12,7" gives -12 and the next
  // read starts at "+4/x". Error 6101 is for text that is no integer and 6100 for one outside 16
  // bits; the column is where the value begins, so "  12a" reports 3.
  const std::vector<AnswerCase> cases{
      {"2\n", {2}, 0, ""},
      {" 3 and further words\r\n", {3}, 0, ""},
      {"\n\r\n  \t \n\t5\n", {5}, 0, ""},
      {"-12,7\n+4/x\n", {-12, 4}, 0, ""},
      {"4\n,\n/ 9\n", {4, 4, 4}, 0, ""},
      {",\n", {0}, 0, ""},
      {"32767\n-32768\n7", {32767, -32768, 7}, 0, ""},
      {"x\n", {}, 6101, "CON line 1 column 1"},
      {"1\n\n  12a\n", {1}, 6101, "CON line 3 column 3"},
      {"1.5\n", {}, 6101, "CON line 1 column 1"},
      {"  -\n", {}, 6101, "CON line 1 column 3"},
      {" 32768\n", {}, 6100, "CON line 1 column 2"},
      {"-32769\n", {}, 6100, "CON line 1 column 1"},
      {"99999999999999999999999\n", {}, 6100, "CON line 1 column 1"},
      {"", {}, 6501, "CON"},
      {"1\n  \n", {1}, 6501, "CON"},
      {"\n\x1a\r\n2\n", {}, 6501, "CON"},
      {"\n" + std::string(131, ' ') + "1\n", {}, 6407, "CON line 2"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.typed);
    InputSource console = console_of(c.typed);
    std::int16_t answer = 0;
    for (const int expected : c.answers) {
      // The previous answer goes in as the value to keep when the line gives none: after 4, both
      // "," and "/ 9" give 4 again.
      answer = read_free_form_integer(console, answer);
      EXPECT_EQ(answer, expected);
    }
    if (c.error == 0) continue;
    const std::optional<RunError> error = saotables::testing::run_error_of([&] {
      read_free_form_integer(console, answer);
    });
    ASSERT_TRUE(error.has_value()) << "no error";
    EXPECT_EQ(error->number, c.error);
    EXPECT_EQ(error->operation, "READ");
    EXPECT_EQ(error->file, "CON");
    EXPECT_EQ(error->location, c.location);
  }
}

TEST(FreeFormReadInteger, AnswersFromAPipeLikeStandardInput) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string typed = "in.sao\r\n\r\n 2\r\nMy station\r\n3\r\n\x1a\r\n";
  // The 32 bytes fit in the pipe's buffer, so the write can finish before anything reads from the
  // other end.
  ASSERT_EQ(::write(ends[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  ::close(ends[1]);
  InputSource console = make_file_source(ends[0], "CON", SourceKind::console, 4096);
  EXPECT_EQ(text_answer(console, 40), padded("in.sao", 40));
  EXPECT_EQ(read_free_form_integer(console, 0), 2);
  // The integer read used up its whole line, so this text read begins at the station's line and
  // not at what followed the 2.
  EXPECT_EQ(text_answer(console, 30, "A30"), padded("My station", 30));
  EXPECT_EQ(read_free_form_integer(console, 0), 3);
  EXPECT_EQ(text_answer(console, 30, "A30"), "<end>");
  ::close(ends[0]);
}

}  // namespace
}  // namespace saotables
