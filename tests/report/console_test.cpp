/*
 * Checks byte by byte what a console writes to a descriptor as a program shows records and prompts
 * and reads answers between them. The first character of a record is carriage control: it chooses
 * what goes before the text and is not shown itself. The line end after a record stays owed until
 * later output, a read or the end of the run pays it, so each read must stand between
 * console_before_read and console_after_read. The last tests hold the output in a room lent by the
 * caller and expect the same bytes.
 */
#include "report/console.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "support/run_error_of.hpp"
#include "support/captured_fd.hpp"

namespace saotables {
namespace {

using testing::CapturedFd;
using testing::expect_write_error;

struct ConsoleTest : ::testing::Test {
  CapturedFd captured;
  // Members are initialised in the order they are declared, so captured must stay above console,
  // which takes its descriptor.
  Console console{captured.fd(), "CON"};
  // Gives everything written since the test began, so expectations in the middle of a test grow
  // from one to the next.
  std::string shown() { return captured.bytes(); }
  // A message, the answer read after it, and the next message.
  void message_answer_message() {
    write_console_record(console, " Enter name of input file.");
    console_before_read(console);
    console_after_read(console);
    write_console_record(console, " Enter name of output file.");
  }
  // A message, the prompt on its own line with the answer read on it, and the next message.
  void prompt_answer_message() {
    write_console_record(console, " File name missing or blank - please enter file name");
    write_console_prompt(console, "UNIT 10? ");
    console_before_read(console);
    console_after_read(console);
    write_console_record(console, " Enter ionosonde station name, A30");
  }
};

TEST_F(ConsoleTest, LineEndsAreWrittenLate) {
  write_console_record(console, " first");
  EXPECT_EQ(shown(), "first");  // nothing before the first record of the run
  write_console_record(console, " second");
  EXPECT_EQ(shown(), "first\r\nsecond");
  console_end_run(console);
  // The first call paid the owed line end, so a second one must add nothing.
  console_end_run(console);
  EXPECT_EQ(shown(), "first\r\nsecond\r\n");
}

// An empty record acts like a lone blank: each pays the line end owed before it and owes its own.
// Hence three line ends stand between a and b.
TEST_F(ConsoleTest, EmptyRecordIsAnEmptyLine) {
  write_console_record(console, " a");
  write_console_record(console, "");
  write_console_record(console, " ");
  write_console_record(console, " b");
  console_end_run(console);
  EXPECT_EQ(shown(), "a\r\n\r\n\r\nb\r\n");
}

TEST_F(ConsoleTest, CarriageControl) {
  write_console_record(console, "0one");    // one new line for the first record
  write_console_record(console, "0two");    // two new lines
  // The line end owed by "two" is still written before the form feed.
  write_console_record(console, "1page");   // new page
  // Overprinting writes a bare carriage return in place of the owed line end, which is then owed
  // once, after "over".
  write_console_record(console, "+over");   // back to the start of the line
  write_console_record(console, "\fhead");  // other characters act as a blank
  write_console_record(console, "xtail");
  console_end_run(console);
  EXPECT_EQ(shown(), "\r\none\r\n\r\ntwo\r\n\f\b \rpage\rover\r\nhead\r\ntail\r\n");
}

TEST_F(ConsoleTest, PipedAnswersEveryRecordEndsItsLine) {
  message_answer_message();
  console_end_run(console);
  EXPECT_EQ(shown(), "Enter name of input file.\r\nEnter name of output file.\r\n");
}

TEST_F(ConsoleTest, InteractiveTheLineEndComesBeforeTheRead) {
  console.interactive = true;
  write_console_record(console, " Enter name of input file.");
  console_before_read(console);
  // Asking again before the same read must not write a second line end.
  console_before_read(console);
  EXPECT_EQ(shown(), "Enter name of input file.\r\n");
  console_after_read(console);
  write_console_record(console, " Enter name of output file.");
  console_end_run(console);
  EXPECT_EQ(shown(), "Enter name of input file.\r\nEnter name of output file.\r\n");
}

// Piped answers are not echoed, so nothing has ended the prompt's line on the screen; the next
// message has to do it.
TEST_F(ConsoleTest, PromptPipedTheAnswerLineEndIsOwed) {
  prompt_answer_message();
  console_end_run(console);
  EXPECT_EQ(shown(),
            "File name missing or blank - please enter file name\r\nUNIT 10? \r\n"
            "Enter ionosonde station name, A30\r\n");
}

// At a terminal the echoed Enter has already moved to a new line, so a line end written after the
// answer would leave an empty line.
TEST_F(ConsoleTest, PromptInteractiveTheEnterEndsTheLine) {
  console.interactive = true;
  prompt_answer_message();
  console_end_run(console);
  EXPECT_EQ(shown(),
            "File name missing or blank - please enter file name\r\nUNIT 10? "
            "Enter ionosonde station name, A30\r\n");
}

TEST_F(ConsoleTest, PromptFirstAndPromptAfterPrompt) {
  write_console_prompt(console, "UNIT 3? ");
  console_before_read(console);
  console_after_read(console);
  // This prompt is never answered, yet the end of the run still ends its line.
  write_console_prompt(console, "UNIT 3? ");
  console_end_run(console);
  EXPECT_EQ(shown(), "UNIT 3? \r\nUNIT 3? \r\n");
}

TEST(ConsoleFailures, WriteErrorsNameTheConsole) {
  // A descriptor opened only for reading refuses the write itself, which is error 6421; a device
  // without space gives 6422.
  const int read_only = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(read_only, 0);
  Console refused{read_only, "CON"};
  expect_write_error([&] { write_console_record(refused, " text"); }, 6421, "CON");
  ::close(read_only);

  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "/dev/full is not available";
  Console no_space{full, "CON"};
  write_console_record(no_space, "");  // nothing to write yet
  expect_write_error([&] { write_console_record(no_space, " text"); }, 6422, "CON");
  // Set by hand so that the end of the run has something to write, whatever the failed record left
  // owed.
  no_space.line_end_owed = true;
  expect_write_error([&] { console_end_run(no_space); }, 6422, "CON");
  ::close(full);
}

// Everything a console does in a run: records of every carriage control, longer ones than a
// small room, prompts, answers read after them, the end of the run.
void whole_run(Console& console, const std::function<void()>& before_read = {}) {
  write_console_record(console, " Enter name of input file.");
  console_before_read(console);
  // Called where a program would wait for input, so a capture taken here holds what the user would
  // see while answering.
  if (before_read) before_read();
  console_after_read(console);
  write_console_record(console, " File name missing or blank - please enter file name");
  write_console_prompt(console, "UNIT 10? ");
  console_before_read(console);
  if (before_read) before_read();
  console_after_read(console);
  // Forty rounds bring the output above the 2000 bytes asserted below, so the small rooms fill
  // many times over.
  for (int i = 0; i < 40; ++i) {
    write_console_record(console, "   Warning md(          2)=)       1441");
    write_console_record(console, "0two");
    write_console_record(console, "1page");
    write_console_record(console, "+over");
    write_console_record(console, "");
  }
  console_end_run(console);
}

TEST(ConsoleHolding, HeldWritesGiveTheSameBytesInFewerWrites) {
  CapturedFd direct;
  Console one_by_one{direct.fd(), "CON"};
  whole_run(one_by_one);
  ASSERT_GT(direct.bytes().size(), 2000u);
  // Rooms of 1 and 7 bytes are shorter than most of the texts, which must be split; the room of
  // 65536 never fills, so its bytes leave only at a read or at the end of the run.
  for (const std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65536}}) {
    SCOPED_TRACE(size);
    CapturedFd captured;
    Console console{captured.fd(), "CON"};
    std::vector<char> room(size);
    hold_console_writes(console, room);
    // What was shown before each read is all that was written before it.
    std::vector<std::string> before_reads;
    whole_run(console, [&] { before_reads.push_back(captured.bytes()); });
    EXPECT_EQ(before_reads, (std::vector<std::string>{
                                "Enter name of input file.\r\n",
                                "Enter name of input file.\r\nFile name missing or blank - please "
                                "enter file name\r\nUNIT 10? "}));
    // Compared before the holding ends: console_end_run must itself write out what is held.
    EXPECT_EQ(captured.bytes(), direct.bytes());
    end_console_holding(console);
    EXPECT_TRUE(console.room.empty());
    EXPECT_EQ(captured.bytes(), direct.bytes());
  }
}

TEST(ConsoleHolding, HeldBytesWaitForAFullRoomOrTheEndOfTheHolding) {
  CapturedFd captured;
  Console console{captured.fd(), "CON"};
  std::array<char, 16> room{};
  hold_console_writes(console, room);
  write_console_record(console, " first");
  write_console_record(console, " second");
  EXPECT_EQ(captured.bytes(), "");  // 13 bytes held
  write_console_record(console, " third");
  // "first" takes 5 bytes and the line end with "second" 8, which makes 13. Of the 7 bytes for the
  // line end and "third", 3 fill the room to 16 and go out with it; "hird" stays held.
  EXPECT_EQ(captured.bytes(), "first\r\nsecond\r\nt");  // a full room written out
  end_console_holding(console);
  // Ending the holding writes the held bytes but not the line end owed after "third"; that comes
  // with the next record.
  EXPECT_EQ(captured.bytes(), "first\r\nsecond\r\nthird");
  write_console_record(console, " fourth");  // written directly
  EXPECT_EQ(captured.bytes(), "first\r\nsecond\r\nthird\r\nfourth");
  end_console_holding(console);  // holds nothing: nothing happens
  EXPECT_EQ(captured.bytes(), "first\r\nsecond\r\nthird\r\nfourth");
}

TEST(ConsoleHolding, AFailedWriteOfHeldBytesIsTheConsolesWriteError) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "/dev/full is not available";
  std::array<char, 16> room{};
  Console console{full, "stderr"};
  hold_console_writes(console, room);
  write_console_record(console, " held");  // nothing written yet
  // The 4 bytes held, a line end and 18 bytes of text make 24, more than the room of 16, so a
  // write is forced.
  expect_write_error([&] { write_console_record(console, " more than the room"); }, 6422,
                     "stderr");
  // The holding ends even when its write fails, and the held bytes are not tried again.
  write_console_record(console, " held again");
  expect_write_error([&] { end_console_holding(console); }, 6422, "stderr");
  EXPECT_TRUE(console.room.empty());
  EXPECT_EQ(console.held, 0u);
  // With no line end owed and nothing held, neither call below has anything to write; any write to
  // this device would throw and fail the test.
  console.line_end_owed = false;
  end_console_holding(console);
  console_end_run(console);

  // A quiet console holds nothing and writes nothing.
  Console quiet{full, "stderr"};
  // Set before the holding begins, so neither the room nor the full device may receive the record.
  quiet.silent = true;
  hold_console_writes(quiet, room);
  write_console_record(quiet, " not shown");
  end_console_holding(quiet);
  EXPECT_EQ(quiet.held, 0u);
  ::close(full);
}

}  // namespace
}  // namespace saotables
