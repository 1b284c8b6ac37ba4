// The start-up dialogue as an operator meets it: the built program, answers piped or typed on a
// terminal, every console byte compared.
#include <gtest/gtest.h>

#include "support/run_binary.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::ProgramRun;
using testing::run_on_terminal;
using testing::run_piped;
using testing::run_typed_into_file;
using testing::WorkDir;

// Drives the built program through its start-up questions and compares what it prints with text
// assembled from the constants below, joined in the order the questions are asked: file names,
// station and system, scaling, editing. Answers are fed in the same order, through a pipe or a
// pseudo-terminal, so a test's expected output also shows how far the dialogue got. The fixture
// supplies an empty in.sao, which is enough for a run to finish with status 0. Failing runs are
// checked against the text built by report() and status 1.
const std::string kNames =
    "Enter name of input file.\r\n"
    "Enter name of output file.\r\n";
const std::string kStation =
    "Enter ionosonde station name, A30\r\n"
    "Enter ionosonde system name, A30\r\n";
const std::string kScaling =
    "Scaling Type\r\n"
    "      - Enter 1 for Manual scaling \r\n"
    "      - Enter 2 for Automatic scaling \r\n";
const std::string kEditing =
    "Data Editing \r\n"
    "      - Enter 1 for Edited \r\n"
    "      - Enter 2 for Not-edited\r\n"
    "      - Enter 3 for Mixed\r\n";
const std::string kIncorrect = "incorrect entry, try again\r\n";
const std::string kMissing = "File name missing or blank - please enter file name\r\n";

// Builds the whole of standard error for a failed run, including the leading line break. For
// example, "CON", "F6501: READ(CON)" and "end of file encountered" give an empty line, then
// "saotables(CON) : run-time error F6501: READ(CON)", then "- end of file encountered", each ended
// by CR LF.
std::string report(const std::string& location, const std::string& error,
                   const std::string& message) {
  return "\r\nsaotables(" + location + ") : run-time error " + error + "\r\n- " + message + "\r\n";
}

struct DialogueTest : ::testing::Test {
  WorkDir dir;
  // The file exists and opens but holds no records, so tests can answer in.sao without preparing
  // data. Each test gets a fixture of its own, so files left by one are not seen by another.
  void SetUp() override { dir.write("in.sao", ""); }
};

TEST_F(DialogueTest, PipedRunShowsEveryMessageOnce) {
  const ProgramRun run = run_piped(dir.str(), "in.sao\nout.txt\nStation\nSystem\n2\n2\n");
  EXPECT_EQ(run.output, kNames + kStation + kScaling + kEditing);
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(dir.exists("out.txt"));
}

TEST_F(DialogueTest, MenusRepeatUntilTheAnswerIsValid) {
  // 5, 0 and -1 are wrong; an empty line is skipped; a lone comma keeps the previous answer;
  // "  3 more words" is 3.
  const ProgramRun run = run_piped(
      dir.str(), "in.sao\nout.txt\nS\nS\n5\n\n0\n-1\n,\n\t1\n\n  3 more words\n");
  // Four refusals are expected: 5, 0, -1, and the comma, which repeats the -1 before it. The two
  // empty lines print nothing, and the tab before 1 is ignored.
  EXPECT_EQ(run.output, kNames + kStation + kScaling + kIncorrect + kScaling + kIncorrect +
                            kScaling + kIncorrect + kScaling + kIncorrect + kScaling + kEditing);
  EXPECT_EQ(run.status, 0);
}

TEST_F(DialogueTest, AnswerErrorsEndTheRunWithTheirReport) {
  struct Case {
    const char* what;
    std::string answers;
    std::string output;
    std::string report;
  };
  const std::string ok = "in.sao\nout.txt\nS\nS\n";
  // A number outside the menu is asked for again, but text that is not an integer, or one too
  // large for 16 bits (32768 is one above the maximum), ends the run. Reports for end of input
  // carry no line number, and the over-long line gives a line without a column. In the menu case
  // the two empty lines are skipped first, so it is the end of input that is reported. A line
  // holding only Ctrl-Z counts as end of input too.
  const std::vector<Case> cases{
      {"letter", ok + "x\n", kNames + kStation + kScaling,
       report("CON line 5 column 1", "F6101: READ(CON)", "invalid INTEGER")},
      {"decimal point", ok + "1\n2.0\n", kNames + kStation + kScaling + kEditing,
       report("CON line 6 column 1", "F6101: READ(CON)", "invalid INTEGER")},
      {"overflow", ok + "32768\n", kNames + kStation + kScaling,
       report("CON line 5 column 1", "F6100: READ(CON)", "INTEGER overflow on input")},
      {"end of input at a name", "in.sao\n", kNames,
       report("CON", "F6501: READ(CON)", "end of file encountered")},
      {"end of input at a menu", ok + "\n\n", kNames + kStation + kScaling,
       report("CON", "F6501: READ(CON)", "end of file encountered")},
      {"Ctrl-Z line", "in.sao\n\x1a\n", kNames,
       report("CON", "F6501: READ(CON)", "end of file encountered")},
      {"line too long", "in.sao\n" + std::string(131, 'a') + "\n", kNames,
       report("CON line 2", "F6407: READ(CON)", "terminal buffer overflow")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = run_piped(dir.str(), c.answers);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error, c.report);
    EXPECT_EQ(run.status, 1);
  }
}

TEST_F(DialogueTest, LongestAnswerLineIsAccepted) {
  // 130 characters is the limit, one fewer than the failing case above, and the CR before the line
  // feed is not counted. The last answer has no line end and must still be read.
  const ProgramRun run =
      run_piped(dir.str(), "in.sao\nout.txt\n" + std::string(130, 'a') + "\r\nS\n1\n1");
  EXPECT_EQ(run.status, 0) << run.error;
}

TEST_F(DialogueTest, BlankFileNamesComeFromTheCommandLineOrThePrompt) {
  // An empty line and a line of spaces both count as blank, so each takes the next command-line
  // argument. The spaces around " out.txt " must not become part of the file name.
  const ProgramRun both = run_piped(dir.str(), "\n   \nS\nS\n1\n1\n", {"in.sao", " out.txt "});
  EXPECT_EQ(both.output, kNames + kStation + kScaling + kEditing);
  EXPECT_EQ(both.status, 0);
  EXPECT_TRUE(dir.exists("out.txt"));

  // The first blank uses up the only argument. The next three blanks each bring the message and
  // the prompt again, until second.txt is given.
  const ProgramRun one = run_piped(dir.str(), "\n\n\n  \nsecond.txt\nS\nS\n1\n1\n", {"in.sao"});
  EXPECT_EQ(one.output, kNames + kMissing + "UNIT 3? \r\n" + kMissing + "UNIT 3? \r\n" +
                            kMissing + "UNIT 3? \r\n" + kStation + kScaling + kEditing);
  EXPECT_EQ(one.status, 0);
  EXPECT_TRUE(dir.exists("second.txt"));

  // With no arguments the input name is prompted for as unit 10, the output name as unit 3. The
  // prompt falls between the two questions, so kNames cannot be used whole here.
  const ProgramRun none = run_piped(dir.str(), "\nin.sao\n  third.txt\nS\nS\n1\n1\n");
  EXPECT_EQ(none.output, "Enter name of input file.\r\n" + kMissing + "UNIT 10? \r\n" +
                             "Enter name of output file.\r\n" + kStation + kScaling + kEditing);
  EXPECT_TRUE(dir.exists("third.txt"));
}

TEST_F(DialogueTest, OnATerminalTheAnswerToTheUnitPromptEndsItsLine) {
  // The operator's Enter ends the prompt's line, so no CR LF follows "UNIT 3? " as it does in a
  // piped run. The two empty answers take in.sao from the arguments and then bring up the prompt;
  // 7 is refused once.
  const ProgramRun run = run_on_terminal(dir.str(), {"", "", "out.txt", "S", "S", "7", "1", "3"},
                                         {"in.sao"});
  if (run.status == testing::kNoTerminal) GTEST_SKIP() << "no pseudo-terminal on this machine";
  EXPECT_EQ(run.output, kNames + kMissing + "UNIT 3? " + kStation + kScaling + kIncorrect +
                            kScaling + kEditing);
  EXPECT_EQ(run.status, 0);
}

// `saotables > tables.txt` at a terminal: the questions go into the file while the terminal
// waits. One line on standard error says so, once, before the first answer is awaited; the
// dialogue's bytes are those of a piped run. With the questions on the terminal, or the
// answers piped, or with options, there is no such line.
TEST_F(DialogueTest, AnswersTypedWhileTheQuestionsGoToAFileGetOneLineOnStandardError) {
  const std::string hint =
      "saotables: the questions went to standard output, not to this terminal, which waits for "
      "their answers; to run without questions: saotables -o tables.txt month.sao\n";
  struct Case {
    const char* what;
    std::vector<std::string> answers;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases{
      {"every answer typed", {"in.sao", "out.txt", "S", "S", "1", "1"}, {}},
      {"names from the command line, a prompt, a wrong menu answer",
       {"", "", "out.txt", "S", "S", "7", "1", "3"}, {"in.sao"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun typed = run_typed_into_file(dir.str(), c.answers, c.arguments);
    if (typed.status == testing::kNoTerminal) GTEST_SKIP() << "no pseudo-terminal on this machine";
    std::string piped_answers;
    // The same answers, one per line, so that the piped run serves as the reference for the typed
    // one.
    for (const std::string& answer : c.answers) piped_answers += answer + "\n";
    const ProgramRun piped = run_piped(dir.str(), piped_answers, c.arguments);
    EXPECT_EQ(typed.error, hint);
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(piped.error, "");
    // This includes the CR LF after "UNIT 3? ": with the output in a file, the typed Enter does
    // not end that line there.
    EXPECT_EQ(typed.output, piped.output);
    // Two runs that both stopped early would also compare equal; the last menu proves the dialogue
    // reached its end.
    EXPECT_NE(typed.output.find(kEditing), std::string::npos);
    EXPECT_EQ(run_on_terminal(dir.str(), c.answers, c.arguments).error, "");
  }
  // Options replace the dialogue, so no answers are supplied. Only the hint's wording is ruled
  // out, as other messages may appear on standard error.
  const ProgramRun options = run_typed_into_file(dir.str(), {}, {"-q", "-o", "t.txt", "in.sao"});
  EXPECT_EQ(options.error.find("questions"), std::string::npos) << options.error;
}

TEST_F(DialogueTest, FilesThatCannotBeUsedAreReportedAndNothingIsLost) {
  // Known contents, so that the check at the end can tell whether the failed run with bad.sao
  // touched them.
  dir.write("old.txt", "old tables\r\n");
  dir.write("bad.sao", "  x\r\n");
  std::filesystem::create_directory(dir.path / "notes");
  dir.write("notes/readme.txt", "no records here\n");
  struct Case {
    const char* what;
    std::string answers;
    std::string report;
  };
  // The cases differ in when the failure shows. The folder is refused right after the first name,
  // so no further answer is supplied. /dev/full opens normally and fails only when written to, and
  // /proc/self/mem opens but cannot be read from its start, so both need all six answers to get
  // that far.
  const std::vector<Case> cases{
      {"missing input file", "nothere.sao\nout2.txt\n",
       report("nothere.sao", "F6416: OPEN(nothere.sao)", "file not found")},
      {"missing directory", "in.sao\nno/such/out.txt\n",
       report("no/such/out.txt", "F6416: OPEN(no/such/out.txt)", "file not found")},
      {"output is the input", "in.sao\nin.sao\n",
       report("in.sao", "F6413: OPEN(in.sao)", "file already open")},
      {"input folder without SAO files", "notes\n",
       report("notes", "F6416: OPEN(notes)",
              "file not found: no .sao, .sao.gz, .xml or .xml.gz file in the folder")},
      {"disk full", "in.sao\n/dev/full\nS\nS\n1\n1\n",
       report("/dev/full", "F6422: WRITE(/dev/full)", "no space left on device")},
      {"input the system refuses to read", "/proc/self/mem\nout3.txt\nS\nS\n1\n1\n",
       report("/proc/self/mem line 1", "F6500: READ(/proc/self/mem)",
              "file not open for reading or file locked")},
      {"bad input keeps the old output", "bad.sao\nold.txt\nS\nS\n1\n1\n",
       report("bad.sao line 1 column 1", "F6101: READ(bad.sao)", "invalid INTEGER")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = run_piped(dir.str(), c.answers);
    EXPECT_EQ(run.error, c.report);
    EXPECT_EQ(run.status, 1);
  }
  // A failed open must not leave an empty file behind under either name.
  EXPECT_FALSE(dir.exists("nothere.sao"));
  EXPECT_FALSE(dir.exists("out2.txt"));
  // The run that named old.txt as output failed while reading its input, so the earlier tables
  // must still be there byte for byte.
  EXPECT_EQ(dir.read("old.txt"), "old tables\r\n");
  EXPECT_EQ(dir.read("in.sao"), "");
}

TEST_F(DialogueTest, DeviceNamesSendThePagesElsewhere) {
  // The device is recognised despite the extension: the pages are discarded and no file of that
  // name appears.
  const ProgramRun nul = run_piped(dir.str(), "in.sao\nnul.txt\nS\nS\n1\n1\n");
  EXPECT_EQ(nul.output, kNames + kStation + kScaling + kEditing);
  EXPECT_FALSE(dir.exists("nul.txt"));
  EXPECT_EQ(nul.status, 0);

  const ProgramRun con = run_piped(dir.str(), "in.sao\nCon\nS\nS\n1\n1\n");
  // The pages follow the dialogue on the same stream, so only the beginning is compared. The mixed
  // case of "Con" checks that device names ignore case.
  EXPECT_EQ(con.output.substr(0, (kNames + kStation + kScaling + kEditing).size()),
            kNames + kStation + kScaling + kEditing);
  EXPECT_NE(con.output.find("      foF2  in units of"), std::string::npos);
  EXPECT_EQ(con.output.find('\f'), std::string::npos);  // carriage control, not shown
  EXPECT_FALSE(dir.exists("Con"));
}

}  // namespace
}  // namespace saotables
