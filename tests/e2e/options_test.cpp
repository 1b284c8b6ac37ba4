// The options mode as a script meets it: the built program started with options, its tables
// compared byte for byte with the worked-out example month (tests/e2e/fixtures/README.md) and
// with what the dialogue writes, its notices, its usage errors and its run-time errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/input_source.hpp"
#include "sao/sao_reader.hpp"
#include "sao/sao_record.hpp"
#include "support/large_month.hpp"
#include "support/project_paths.hpp"
#include "support/run_binary.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::ProgramRun;
using testing::run_piped;
using testing::WorkDir;

const std::filesystem::path& kSource = testing::kSourceDir;
const std::filesystem::path& kExample = testing::kExampleMonth;
const std::filesystem::path& kExpected = testing::kExampleTables;

// The names examples/answers.txt gives, as options.
const std::vector<std::string> kNames{"--station", "Example Station (synthetic)",
                                      "--system",  "Generated soundings",
                                      "--scaling", "manual",
                                      "--editing", "edited"};
// The report's sentence when the output file is an input (the dialogue says only its first
// words).
const std::string kOutputIsAnInput =
    "file already open: the output file is one of the inputs, which are never written";
// Runs without -q compare the whole of standard error with this text, so the padding before the
// month and the closing CR LF count, and a second notice would fail them.
const std::string kNotice =
    "   Data for mixed months, continuing for the Month of        March\r\n";

// The names go in front, so the caller's inputs stay last and in their order:
// with_names({"month.sao"}) gives nine arguments, the eight of kNames first. The list is taken by
// value, so the caller's own list is not changed.
std::vector<std::string> with_names(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kNames.begin(), kNames.end());
  return arguments;
}

// Usage errors end in a bare line feed, unlike the CR LF of report() below.
std::string usage_line(const std::string& problem) {
  return "saotables: " + problem + " (see saotables --help)\n";
}

std::string report(const std::string& location, const std::string& error,
                   const std::string& message) {
  return "\r\nsaotables(" + location + ") : run-time error " + error + "\r\n- " + message + "\r\n";
}

// GoogleTest builds a new fixture for each test, so each starts in its own folder holding just
// month.sao, and files left by one test cannot change another's result.
struct OptionsTest : ::testing::Test {
  WorkDir dir;
  std::string example = WorkDir::read_file(kExample);
  std::string expected = WorkDir::read_file(kExpected);
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running. Without these two checks an
    // unreadable fixture would be an empty string, and a run that wrote nothing could pass as
    // equal to it.
    ASSERT_FALSE(example.empty()) << "missing " << kExample;
    ASSERT_FALSE(expected.empty()) << "missing " << kExpected;
    dir.write("month.sao", example);
  }
};

TEST_F(OptionsTest, TheTablesAreTheSameBytesWhicheverWayTheRunStarts) {
  // The dialogue, answered as examples/answers.txt answers it.
  const ProgramRun dialogue = run_piped(
      dir.str(),
      "month.sao\ndialogue.txt\nExample Station (synthetic)\nGenerated soundings\n1\n1\n");
  ASSERT_EQ(dialogue.status, 0) << dialogue.error;
  EXPECT_EQ(dir.read("dialogue.txt"), expected);

  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string standard_input;
  };
  // The month is put on standard input just for the cases that read it there; the others get an
  // empty input and must take month.sao from the folder. The last case also covers the
  // "--name=value" form and "--", after which month.sao is taken as an input.
  const std::vector<Case> cases{
      {"to a file", with_names({"-o", "options.txt", "month.sao"}), ""},
      {"to standard output", with_names({"month.sao"}), ""},
      {"'-o -' is standard output", with_names({"-o", "-", "month.sao"}), ""},
      {"from standard input as '-'", with_names({"-o", "options.txt", "-"}), example},
      {"from standard input, no input named", with_names({"--output=options.txt"}), example},
      {"numbers for the kinds",
       {"--station=Example Station (synthetic)", "--system=Generated soundings", "--scaling=1",
        "--editing=1", "-o", "options.txt", "--", "month.sao"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whether options.txt exists decides below where the tables are looked for. A file left by the
    // case before would hide a run that wrote nothing, or be read in place of standard output.
    std::filesystem::remove(dir.path / "options.txt");
    const ProgramRun run = run_piped(dir.str(), c.standard_input, c.arguments);
    EXPECT_EQ(run.status, 0) << run.error;
    // The notice belongs on standard error even when the tables go to a file; on standard output
    // it would mix with the pages.
    EXPECT_EQ(run.error, kNotice);
    const bool to_file = dir.exists("options.txt");
    // Comparing inside EXPECT_TRUE keeps a mismatch to the short message; EXPECT_EQ would print
    // both tables.
    EXPECT_TRUE((to_file ? dir.read("options.txt") : run.output) == expected)
        << "the tables differ from the dialogue's";
    if (to_file) {
      EXPECT_EQ(run.output, "");
    }
  }
}

TEST_F(OptionsTest, QuietRunsShowNoNotices) {
  for (const char* quiet : {"-q", "--quiet"}) {
    const ProgramRun run = run_piped(dir.str(), "", with_names({quiet, "month.sao"}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error, "") << quiet;
    EXPECT_EQ(run.output, expected) << quiet;
  }
}

TEST_F(OptionsTest, DeviceNamesWorkAsInTheDialogue) {
  // No station, system, scaling or editing is given here, and the run must still succeed: the
  // options mode does not insist on them.
  const ProgramRun nul = run_piped(dir.str(), "", {"-q", "-o", "NUL", "month.sao"});
  EXPECT_EQ(nul.status, 0);
  EXPECT_EQ(nul.output, "");
  EXPECT_FALSE(dir.exists("NUL"));

  // CON shows the pages in the console form; the notice stays on standard error.
  const ProgramRun con = run_piped(dir.str(), "", {"-o", "con.txt", "month.sao"});
  EXPECT_EQ(con.status, 0);
  EXPECT_EQ(con.error, kNotice);
  // Finding a heading shows that pages were written, so the missing form feed checked next is not
  // just the result of empty output.
  EXPECT_NE(con.output.find("      foF2  in units of"), std::string::npos);
  EXPECT_EQ(con.output.find('\f'), std::string::npos);
  // The name counts as the device even with an extension, so no con.txt may appear.
  EXPECT_FALSE(dir.exists("con.txt"));
}

TEST_F(OptionsTest, AMonthInTwoFilesGivesTheTablesOfTheWhole) {
  // Split where the reader ends a record, about half-way through the month.
  InputSource source = make_memory_source(example, "month.sao");
  auto record = std::make_unique<SaoRecord>();
  long split_line = 0;
  while (read_sao_record(source, *record) == ReadResult::complete && split_line < 2000) {
    split_line = source.line_number();
  }
  ASSERT_GT(split_line, 0);
  std::size_t split = 0;
  for (long line = 0; line < split_line; ++line) split = example.find('\n', split) + 1;
  dir.write("first.sao", example.substr(0, split));
  dir.write("second.sao", example.substr(split));

  // The inputs are named in the order of the month; joined in that order they are the example
  // again, byte for byte.
  const ProgramRun run =
      run_piped(dir.str(), "", with_names({"-q", "-o", "t.txt", "first.sao", "second.sao"}));
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_TRUE(dir.read("t.txt") == expected) << "the tables differ from those of the whole";
}

// A file large enough to be read in chunks on several threads gives what the same bytes give
// through a pipe, read record by record: the tables, every notice, the error report.
TEST_F(OptionsTest, ALargeFileGivesWhatItsBytesGiveThroughAPipe) {
  const std::optional<std::string> month = testing::large_month();
  if (!month) GTEST_SKIP() << "sao_generator is not built";
  const std::string& large = *month;
  // 5 << 20 is 5,242,880 bytes. With a small month both runs could read record by record, and
  // their agreement would show nothing about chunks.
  ASSERT_GT(large.size(), std::size_t{5} << 20);
  // A byte of a late record's first line made unreadable.
  std::string damaged_bytes = large;
  // The search starts 300,000 bytes before the end and finds the next line feed. One byte further
  // is column 1 of the following line, so + 4 is column 4, the column expected in the error report
  // below.
  damaged_bytes[damaged_bytes.find("\n", damaged_bytes.size() - 300000) + 4] = 'x';
  // The const reference gives &damaged the same pointer type as &large; with two different types
  // the braced list of the loop would not compile.
  const std::string& damaged = damaged_bytes;

  for (const std::string* bytes : {&large, &damaged}) {
    SCOPED_TRACE(bytes == &large ? "whole" : "damaged");
    dir.write("large.sao", *bytes);
    const ProgramRun file = run_piped(dir.str(), "", with_names({"-o", "file.txt", "large.sao"}));
    const ProgramRun pipe = run_piped(dir.str(), *bytes, with_names({"-o", "pipe.txt", "-"}));
    EXPECT_EQ(file.status, pipe.status);
    // The report names the input: the file, or standard input.
    std::string piped_error = pipe.error;
    // The search goes on from the start of the replacement. That ends, because "large.sao" does
    // not itself contain "stdin".
    for (std::size_t at = 0; (at = piped_error.find("stdin", at)) != std::string::npos;) {
      piped_error.replace(at, 5, "large.sao");
    }
    // The sizes are compared first because they print as two numbers when they differ, while the
    // comparison of the long texts only says that it failed.
    EXPECT_EQ(file.error.size(), piped_error.size());
    EXPECT_TRUE(file.error == piped_error);
    if (bytes == &large) {
      EXPECT_EQ(file.status, 0) << file.error.substr(0, 200);
      EXPECT_TRUE(dir.read("file.txt") == expected) << "the tables differ from the example's";
      EXPECT_TRUE(dir.read("pipe.txt") == expected);
    } else {
      EXPECT_EQ(file.status, 1);
      // The line number follows from the length of the generated month and the 300,000 bytes
      // above, so a change to either moves it. In the failure message, std::min keeps the unsigned
      // subtraction from wrapping when the text is shorter than 200 characters.
      EXPECT_NE(file.error.find("saotables(large.sao line 68412 column 4) : run-time error F6510"),
                std::string::npos)
          << file.error.substr(file.error.size() - std::min<std::size_t>(file.error.size(), 200));
    }
  }
}

TEST_F(OptionsTest, NamesOfAnyLengthAreTaken) {
  // Far beyond the dialogue's 40 characters: a path of about 600 characters.
  std::filesystem::path folder = dir.path;
  // Six folders of 90 characters with their separators add 546 characters, and the file name with
  // its separator another 105: 651 beyond the work folder's own path. The length comes from many
  // parts because file systems commonly limit a single name to 255 bytes.
  for (int level = 0; level < 6; ++level) folder /= std::string(90, static_cast<char>('a' + level));
  std::filesystem::create_directories(folder);
  const std::filesystem::path input = folder / (std::string(100, 'i') + ".sao");
  const std::filesystem::path output = folder / (std::string(100, 'o') + ".txt");
  std::filesystem::copy_file(kExample, input);
  ASSERT_GT(input.string().size(), 600U);

  const ProgramRun run =
      run_piped(dir.str(), "", with_names({"-q", "-o", output.string(), input.string()}));
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_TRUE(WorkDir::read_file(output) == expected);

  // The report must give the long name uncut in both places where it stands.
  const ProgramRun missing = run_piped(dir.str(), "", {"-q", (folder / "none.sao").string()});
  EXPECT_EQ(missing.status, 1);
  const std::string name = (folder / "none.sao").string();
  EXPECT_EQ(missing.error, report(name, "F6416: OPEN(" + name + ")", "file not found"));
}

TEST_F(OptionsTest, AWrongCommandLineIsOneLineAndExitStatusTwoAndTouchesNothing) {
  // The cases name either old.txt, which exists, or new.txt, which does not, so the checks after
  // the loop notice both an overwritten file and a newly made one.
  dir.write("old.txt", "old tables\r\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;
  };
  // Several mistakes stand after a valid -o, as -z does, so the whole command line has to be
  // checked before the output is touched. The problem names the long form of an option even where
  // the short one was given: a last "-o" gives "--output needs a value".
  const std::vector<Case> cases{
      {{"--frobnicate", "-o", "new.txt", "month.sao"}, "unknown option --frobnicate"},
      {{"-o", "old.txt", "month.sao", "-z"}, "unknown option -z"},
      {{"month.sao", "-o"}, "--output needs a value"},
      {{"-o", "old.txt", "-o", "new.txt", "month.sao"},
       "--output given twice"},
      {{"-o", "old.txt", "--station"}, "--station needs a value"},
      {{"-o", "old.txt", "--system"}, "--system needs a value"},
      {{"-o", "new.txt", "--scaling", "semi", "month.sao"},
       "--scaling given 'semi', which is none of manual (1), automatic (2)"},
      {{"-o", "old.txt", "--scaling"}, "--scaling needs a value"},
      {{"-o", "old.txt", "--editing", "4", "month.sao"},
       "--editing given '4', which is none of edited (1), not-edited (2), mixed (3)"},
      {{"-o", "new.txt", "--editing"}, "--editing needs a value"},
      {{"-o", "", "month.sao"}, "--output given an empty name"},
      {{"-o", "new.txt", "--station", "A\nB", "month.sao"},
       "--station given a name with a line end, which would break the pages"},
      {{"-o", "old.txt", "month.sao", ""}, "INPUT given an empty name"},
      {{"-q", "-o", "new.txt", "-q", "month.sao"}, "--quiet given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    // The month is on standard input because some cases name no INPUT. If their mistake were
    // overlooked, the run would have data to make tables from, and old.txt would change.
    const ProgramRun run = run_piped(dir.str(), example, c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.error, usage_line(c.problem));
    EXPECT_EQ(run.output, "");
  }
  EXPECT_FALSE(dir.exists("new.txt"));
  EXPECT_EQ(dir.read("old.txt"), "old tables\r\n");
  EXPECT_EQ(dir.read("month.sao"), example);
}

TEST_F(OptionsTest, RunTimeErrorsKeepTheirReportsAndExitStatusOne) {
  dir.write("old.txt", "old tables\r\n");
  std::filesystem::create_directory(dir.path / "folder");
  // The x stands in column 3, but the reports expected below name column 1: the column given need
  // not be that of the bad character.
  dir.write("bad.sao", "  x\r\n");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string report;
  };
  const std::vector<Case> cases{
      {"missing input",
       {"-o", "new.txt", "nothere.sao"},
       report("nothere.sao", "F6416: OPEN(nothere.sao)", "file not found")},
      {"output is the input",
       {"-o", "month.sao", "month.sao"},
       report("month.sao", "F6413: OPEN(month.sao)", kOutputIsAnInput)},
      {"output is a later input",
       {"-q", "-o", "old.txt", "month.sao", "old.txt"},
       report("old.txt", "F6413: OPEN(old.txt)", kOutputIsAnInput)},
      {"output is a folder",
       {"-q", "-o", "folder", "month.sao"},
       report("folder", "F6415: OPEN(folder)",
              "file is a directory: the tables are written to a file, and this name is a folder")},
      {"unreadable field",
       {"-o", "old.txt", "bad.sao"},
       report("bad.sao line 1 column 1", "F6101: READ(bad.sao)", "invalid INTEGER")},
      {"unreadable field on standard input",
       {"-o", "old.txt", "month.sao", "-"},
       report("stdin line 1 column 1", "F6101: READ(stdin)", "invalid INTEGER")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets the unreadable line on standard input, but only the one that names "-" as an
    // input reports it.
    const ProgramRun run = run_piped(dir.str(), "  x\r\n", c.arguments);
    EXPECT_EQ(run.status, 1);
    // Only the end is compared, because runs without -q may write notices to standard error before
    // the report.
    EXPECT_TRUE(run.error.ends_with(c.report)) << run.error;
    EXPECT_EQ(run.output, "");
  }
  EXPECT_FALSE(dir.exists("new.txt"));
  EXPECT_EQ(dir.read("old.txt"), "old tables\r\n");
  EXPECT_EQ(dir.read("month.sao"), example);
}

// A plain -o name's missing folders are made, as a template's are; a folder that cannot be
// made is reported naming the output, and the run leaves nothing behind.
TEST_F(OptionsTest, TheFoldersOfAnOutputNameAreMadeWhereMissing) {
  struct Made {
    const char* what;
    std::vector<std::string> arguments;
    std::string tables;
  };
  // The first name needs two missing folders, one inside the other. The second chooses the month
  // the example holds, so its tables must equal those of the whole file.
  const std::vector<Made> made{
      {"a plain name", {"-q", "-o", "tables/2005/march.txt", "month.sao"}, "tables/2005/march.txt"},
      {"a chosen month",
       {"-q", "--month", "2005-03", "-o", "chosen/march.txt", "month.sao"},
       "chosen/march.txt"},
  };
  for (const Made& m : made) {
    SCOPED_TRACE(m.what);
    const ProgramRun run = run_piped(dir.str(), "", with_names(m.arguments));
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_TRUE(dir.read(m.tables) == expected);
  }

  // A second folder is needed because the loop below compares the full list of names, and the
  // folders just made in dir would be in it.
  WorkDir failing;
  failing.write("month.sao", example);
  failing.write("file", "a file\n");
  // The link's target is never created. The link itself exists, so the case reaches a name on the
  // way that is present but leads to no folder.
  std::filesystem::create_directory_symlink(failing.path / "gone", failing.path / "link");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string report;
  };
  // With a template the report names the file after filling in, so "file/{month}.txt" becomes
  // "file/03.txt". The last two cases have an output that could be written and fail for another
  // reason, the export or the input.
  const std::vector<Case> cases{
      {"a file on the way",
       {"-q", "-o", "file/tables.txt", "month.sao"},
       report("file/tables.txt", "F6415: OPEN(file/tables.txt)",
              "file is not a directory: file is not a folder")},
      {"a file on the way of a month's template",
       {"-q", "--each-month", "-o", "file/{month}.txt", "month.sao"},
       report("file/03.txt", "F6415: OPEN(file/03.txt)",
              "file is not a directory: file is not a folder")},
      {"a link to no folder",
       {"-q", "-o", "link/sub/tables.txt", "month.sao"},
       report("link/sub/tables.txt", "F6416: OPEN(link/sub/tables.txt)",
              "file not found: no such folder link")},
      {"an export that cannot be written",
       {"-q", "-o", "out/tables.txt", "--export", "file/web", "month.sao"},
       report("file/web", "F6415: OPEN(file/web)",
              "file is not a directory: file above the export folder is a file")},
      {"a missing input", {"-q", "-o", "out/tables.txt", "nothere.sao"},
       report("nothere.sao", "F6416: OPEN(nothere.sao)", "file not found")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = run_piped(failing.str(), "", c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, c.report);
    // "out" must not be in the list, although two cases name out/tables.txt: a failed run may not
    // leave even an empty folder.
    EXPECT_EQ(failing.names(), (std::vector<std::string>{"file", "link", "month.sao"}));
  }
  EXPECT_EQ(failing.read("file"), "a file\n");
}

TEST_F(OptionsTest, StandardOutputThatIsTheInputIsRefused) {
  // saotables month.sao >> month.sao would add the pages to the data.
  const std::string command =
      "cd '" + dir.str() + "' && '" + SAOTABLES_BINARY + "' -q month.sao >> month.sao 2> error.txt";
  // std::system returns a wait status on POSIX systems, not the plain exit status, so the test
  // only asks that it is not zero.
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_EQ(dir.read("error.txt"), report("stdout", "F6413: OPEN(stdout)", kOutputIsAnInput));
  EXPECT_EQ(dir.read("month.sao"), example);
}

TEST_F(OptionsTest, WithoutAnOptionTheRunIsTheDialogueAsBefore) {
  // A lone "-" is no option: here it is the output's name, taken for the blank answer.
  const ProgramRun run = run_piped(dir.str(), "\n\nS\nS\n1\n1\n", {"month.sao", "-"});
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_TRUE(run.output.starts_with("Enter name of input file.\r\nEnter name of output file.\r\n"))
      << run.output;
  EXPECT_NE(run.output.find(kNotice),
            std::string::npos);  // the dialogue's notices: standard output
  EXPECT_EQ(run.error, "");
  // After -o a "-" means standard output; in the dialogue it is an ordinary file name, so a file
  // called "-" must appear.
  EXPECT_TRUE(dir.exists("-"));
}

TEST_F(OptionsTest, HelpAndVersionGoToStandardOutput) {
  for (const char* help : {"-h", "--help"}) {
    const ProgramRun run = run_piped(dir.str(), "", {help});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error, "");
    // Only the start of the help and one option line are fixed here, so other options can be added
    // or reworded without changing this test.
    EXPECT_TRUE(run.output.starts_with("Usage: saotables [OPTIONS] [INPUT ...]")) << run.output;
    EXPECT_NE(run.output.find("  -o, --output FILE"), std::string::npos) << run.output;
  }
  const ProgramRun version = run_piped(dir.str(), "", {"--version"});
  EXPECT_EQ(version.status, 0);
  // The number comes from the build's own macro, so the expected text follows a new version
  // without an edit here.
  EXPECT_EQ(version.output, std::string("saotables ") + SAOTABLES_VERSION + "\n");
}

}  // namespace
}  // namespace saotables
