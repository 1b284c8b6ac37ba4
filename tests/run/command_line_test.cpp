// The options mode's command line: which runs are options runs, what each option sets, and the
// one-line problems of a wrong command line.
#include "run/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace saotables {
namespace {

using Arguments = std::vector<std::string>;

// The list starts with the first real argument, with no program name in front, so a test may put
// an option or an input in first place.
ParsedCommandLine parse(const Arguments& arguments) { return parse_command_line(arguments); }

// Gives a name the shape it has in the plan, filled with blanks to 30 characters: "Tromso" gets
// 24. The name must not be longer than 30, because the unsigned subtraction would wrap to a huge
// count and the string constructor would throw.
std::string padded(const std::string& name) { return name + std::string(30 - name.size(), ' '); }

// One option at any position is enough, so a file name in first place does not hide the
// "--station=X" after it.
TEST(CommandLine, AnArgumentThatBeginsWithADashMakesAnOptionsRun) {
  struct Case {
    Arguments arguments;
    bool options;
  };
  // The empty list is a run without arguments and no options run. A lone "--" is one although it
  // sets nothing, which leaves a way to ask for a run with all defaults.
  const std::vector<Case> cases{
      {{}, false},
      {{"in.sao", "out.txt"}, false},
      {{"-"}, false},  // a lone dash is a name in the dialogue
      {{"in.sao", "-"}, false},
      {{"in-1.sao", "x-"}, false},  // a dash inside a name is no option
      {{"-q"}, true},
      {{"in.sao", "--station=X"}, true},
      {{"--"}, true},
      {{"-x"}, true},  // unknown, but an option: reported as a usage error
  };
  for (const Case& c : cases) {
    EXPECT_EQ(has_option(c.arguments), c.options) << ::testing::PrintToString(c.arguments);
  }
}

// Values come both as the next argument and after an equals sign. Inputs keep their order, and a
// lone dash among them stays an input.
TEST(CommandLine, EveryOptionSetsItsField) {
  const ParsedCommandLine parsed =
      parse({"-o", "tables.txt", "--station", "Tromso", "--system=DPS-4D", "--scaling", "automatic",
             "--editing", "mixed", "-q", "a.sao", "-", "b.sao"});
  // The plan is checked only for an accepted command line, so the test stops here otherwise and
  // prints the reason for the refusal.
  ASSERT_EQ(parsed.action, CommandAction::tables) << parsed.problem;
  const RunPlan& line = parsed.plan;
  EXPECT_EQ(line.output_name, "tables.txt");
  EXPECT_EQ(line.options.station_name, padded("Tromso"));
  EXPECT_EQ(line.options.system_name, padded("DPS-4D"));
  // The words arrive in the plan as numbers: automatic is 2 of the scaling kinds, mixed is 3 of
  // the editing kinds.
  EXPECT_EQ(line.options.scaling_type, 2);
  EXPECT_EQ(line.options.editing_type, 3);
  EXPECT_TRUE(line.quiet);
  EXPECT_EQ(line.inputs, (Arguments{"a.sao", "-", "b.sao"}));
}

TEST(CommandLine, DefaultsAreStandardStreamsBlankNamesAndNotices) {
  const ParsedCommandLine parsed = parse({"--"});
  ASSERT_EQ(parsed.action, CommandAction::tables) << parsed.problem;
  // An empty output name and an empty input list are how the plan expresses the standard streams;
  // no "-" is filled in for them.
  EXPECT_EQ(parsed.plan.output_name, "");
  EXPECT_EQ(parsed.plan.options.station_name, std::string(30, ' '));
  EXPECT_EQ(parsed.plan.options.system_name, std::string(30, ' '));
  EXPECT_FALSE(parsed.plan.quiet);
  EXPECT_TRUE(parsed.plan.inputs.empty());
}

TEST(CommandLine, NamesKeepTheirFirstThirtyCharactersAsTheDialogueDoes) {
  const std::string long_name = "A station name of more than thirty characters";
  // An empty name given as a separate argument is a value too and yields 30 blanks, unlike an
  // empty name for --output, which is a usage error.
  const ParsedCommandLine parsed = parse({"--station", long_name, "--system", ""});
  ASSERT_EQ(parsed.action, CommandAction::tables) << parsed.problem;
  EXPECT_EQ(parsed.plan.options.station_name, long_name.substr(0, 30));
  EXPECT_EQ(parsed.plan.options.system_name, std::string(30, ' '));

  // A name cut at 30 bytes keeps no part of a character: "ø" takes bytes 30 and 31 here.
  const ParsedCommandLine utf8 = parse({"--station", std::string(29, 'a') + "\xc3\xb8x"});
  ASSERT_EQ(utf8.action, CommandAction::tables) << utf8.problem;
  // After 29 letters one byte is left, too few for the two-byte character. It is dropped whole, a
  // blank takes its place, and the "x" behind it does not move up, so the field still has 30
  // bytes.
  EXPECT_EQ(utf8.plan.options.station_name, std::string(29, 'a') + " ");
}

// If an empty value counted as a missing one, "--station=" would swallow "in.sao" as the station
// name and the run would lose its input.
TEST(CommandLine, AnEmptyValueAfterAnEqualsSignIsTheValue) {
  const ParsedCommandLine parsed = parse({"--station=", "in.sao", "--system=", "-q"});
  ASSERT_EQ(parsed.action, CommandAction::tables) << parsed.problem;
  EXPECT_EQ(parsed.plan.options.station_name, std::string(30, ' '));
  EXPECT_EQ(parsed.plan.options.system_name, std::string(30, ' '));
  EXPECT_EQ(parsed.plan.inputs, Arguments{"in.sao"});
  EXPECT_TRUE(parsed.plan.quiet);
}

TEST(CommandLine, KindsAreWordsInAnyCaseOrTheirNumbers) {
  struct Case {
    const char* scaling;
    const char* editing;
    int scaling_type;
    int editing_type;
  };
  // Each row sets both options at once. Scaling has two kinds and editing three, so "3" appears
  // only for editing; as a scaling it is a usage error.
  const std::vector<Case> cases{
      {"manual", "edited", 1, 1}, {"1", "1", 1, 1},          {"Automatic", "NOT-EDITED", 2, 2},
      {"2", "2", 2, 2},           {"MANUAL", "Mixed", 1, 3}, {"1", "3", 1, 3},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse({"--scaling", c.scaling, "--editing", c.editing});
    ASSERT_EQ(parsed.action, CommandAction::tables) << c.scaling << " " << parsed.problem;
    EXPECT_EQ(parsed.plan.options.scaling_type, c.scaling_type) << c.scaling;
    EXPECT_EQ(parsed.plan.options.editing_type, c.editing_type) << c.editing;
  }
}

// Behind "--" the "-o" takes no value and "--station" lacks none, so the output name stays empty.
TEST(CommandLine, EverythingAfterTheEndOfOptionsIsAnInput) {
  const ParsedCommandLine parsed = parse({"-q", "--", "-o", "--station", "-"});
  ASSERT_EQ(parsed.action, CommandAction::tables) << parsed.problem;
  EXPECT_EQ(parsed.plan.inputs, (Arguments{"-o", "--station", "-"}));
  EXPECT_EQ(parsed.plan.output_name, "");
}

TEST(CommandLine, MonthsAndTheOutputTemplate) {
  struct Case {
    Arguments arguments;
    // The name as it stands in the plan, after --month has filled in the fields: {year} becomes
    // "2021" and {month} "01", with its leading zero. Only the exact lower-case names in closed
    // braces are replaced; with --each-month the template stays as given.
    std::string output_name;
    // Stays at its default {} without --month, so a run over each month carries no single month in
    // its plan.
    YearMonth month;
    bool each_month;
    bool output_folders;
  };
  // The folders of every name are made where missing, a template's or a plain name's.
  const std::vector<Case> cases{
      {{"--month", "2020-04"}, "", {2020, 4}, false, true},
      {{"--month=1999-12", "-o", "t.txt"}, "t.txt", {1999, 12}, false, true},
      {{"-o", "tables/t.txt"}, "tables/t.txt", {}, false, true},
      // --month fills the template's fields, every one of them.
      {{"--month", "2021-01", "-o", "out/{year}/{month}-{year}{month}.txt"},
       "out/2021/01-202101.txt", {2021, 1}, false, true},
      {{"--month", "2021-01", "-o", "{yr}-{Month}-{month"}, "{yr}-{Month}-{month", {2021, 1},
       false, true},
      {{"--each-month", "-o", "tables/{year}-{month}.txt"}, "tables/{year}-{month}.txt", {}, true,
       true},
      {{"--each-month"}, "", {}, true, true},  // standard output, one month after another
      {{"--each-month", "-o", "-"}, "-", {}, true, true},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    ASSERT_EQ(parsed.action, CommandAction::tables)
        << ::testing::PrintToString(c.arguments) << parsed.problem;
    EXPECT_EQ(parsed.plan.output_name, c.output_name);
    EXPECT_EQ(parsed.plan.month, c.month);
    EXPECT_EQ(parsed.plan.mode == RunMode::each_month, c.each_month);
    // The expected value is true in all rows, also in those without an output name or with "-".
    EXPECT_EQ(parsed.plan.output_folders == OutputFolders::made, c.output_folders);
  }
  const ParsedCommandLine flags = parse({"-r", "--progress", "archive"});
  ASSERT_EQ(flags.action, CommandAction::tables) << flags.problem;
  EXPECT_TRUE(flags.plan.recursive);
  EXPECT_TRUE(flags.plan.progress);
  EXPECT_FALSE(parse({"archive", "-q"}).plan.recursive);
}

TEST(CommandLine, HelpAndVersionWinOverEverythingElse) {
  EXPECT_EQ(parse({"--help"}).action, CommandAction::help);
  EXPECT_EQ(parse({"-h", "-o", "x"}).action, CommandAction::help);
  // Help wins even when a wrong option stands before it, so parsing must not settle on the first
  // problem before it has looked for --help.
  EXPECT_EQ(parse({"--unknown", "--help"}).action, CommandAction::help);
  EXPECT_EQ(parse({"--version"}).action, CommandAction::version);
  EXPECT_EQ(version_text(), std::string("saotables ") + SAOTABLES_VERSION + "\n");
}

TEST(CommandLine, HelpFitsEightyColumns) {
  const std::string help = help_text();
  std::size_t start = 0;
  // Each round measures one line from start up to its line end, which is not counted. The width is
  // in bytes, so a character of several bytes would count more than once.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80U) << help.substr(start, end - start);
  }
  // The loop does not measure text behind the last line end; requiring start to have reached the
  // end of the text makes sure there is none.
  EXPECT_EQ(start, help.size()) << "the last line has no line end";
}

TEST(CommandLine, WrongCommandLinesNameTheProblem) {
  struct Case {
    Arguments arguments;
    // The bare message, without program name or line end. It names the long form even when the
    // short one was typed: "-o" without a value is reported as --output.
    std::string problem;
  };
  // The first wrong option is the one reported. Short options may be joined, so "-qz" is read as
  // -q and then an unknown -z. A value that starts with a dash counts as missing, except a lone
  // "-". Repeating an option is refused even with the same value, and an empty value such as
  // "--system=" already counts as given. A month needs two digits from 01 to 12.
  const std::vector<Case> cases{
      {{"--unknown"}, "unknown option --unknown"},
      {{"in.sao", "-x", "-y"}, "unknown option -x"},
      {{"-qz"}, "unknown option -z"},
      {{"--output"}, "--output needs a value"},
      {{"in.sao", "-o"}, "--output needs a value"},
      {{"--station"}, "--station needs a value"},
      {{"--station", "-q"}, "--station needs a value"},
      {{"--export", "--", "in.sao"}, "--export needs a value"},
      {{"-o", "a", "-o", "b"}, "--output given twice"},
      {{"-o", "a", "--output=a"}, "--output given twice"},
      {{"--station", "A", "--station", "A"}, "--station given twice"},
      {{"--system=", "--system", "B"}, "--system given twice"},
      {{"--scaling", "1", "--scaling", "2"}, "--scaling given twice"},
      {{"--export", "x", "--export", "x"}, "--export given twice"},
      {{"-q", "-q"}, "--quiet given twice"},
      {{"-qq"}, "--quiet given twice"},
      {{"--quiet", "-q"}, "--quiet given twice"},
      {{"--quiet=maybe"}, "--quiet takes no value"},
      {{"-r", "--recursive"}, "--recursive given twice"},
      {{"--each-month=yes"}, "--each-month takes no value"},
      {{"--month", "2020-4"}, "--month given '2020-4', which is no month YYYY-MM"},
      {{"--month", "2020-13"}, "--month given '2020-13', which is no month YYYY-MM"},
      {{"--month", "2020-00"}, "--month given '2020-00', which is no month YYYY-MM"},
      {{"--month", "2020-0x"}, "--month given '2020-0x', which is no month YYYY-MM"},
      {{"--month"}, "--month needs a value"},
      {{"--month", "2020-04", "--each-month"}, "--each-month given with --month"},
      {{"--each-month", "-o", "tables.txt"},
       "--output needs {month} with --each-month, as in tables-{year}-{month}.txt"},
      {{"--each-month", "-o", "{year}.txt"},
       "--output needs {month} with --each-month, as in tables-{year}-{month}.txt"},
      {{"-o", "t-{month}.txt"}, "--output with {year} or {month} needs --each-month or --month"},
      {{"-o", "{year}/t.txt", "a.sao"},
       "--output with {year} or {month} needs --each-month or --month"},
      {{"--each-month", "-o", "{year}-{month}.SAO"},
       "--output given the name of an input file (.sao, .sao.gz, .xml, .xml.gz), which would be "
       "read as one"},
      {{"--month", "2020-01", "-o", "t-{month}.Xml.gz"},
       "--output given the name of an input file (.sao, .sao.gz, .xml, .xml.gz), which would be "
       "read as one"},
      {{"-o", ""}, "--output given an empty name"},
      {{"--output="}, "--output given an empty name"},
      {{"--", ""}, "INPUT given an empty name"},
      {{"-q", "in.sao", ""}, "INPUT given an empty name"},
      {{"--station", "two\nlines"},
       "--station given a name with a line end, which would break the pages"},
      {{"--system", "cr\r"}, "--system given a name with a line end, which would break the pages"},
      {{"--scaling", "3"}, "--scaling given '3', which is none of manual (1), automatic (2)"},
      {{"--scaling", "auto"}, "--scaling given 'auto', which is none of manual (1), automatic (2)"},
      {{"--editing", "not edited"},
       "--editing given 'not edited', which is none of edited (1), not-edited (2), mixed (3)"},
      {{"--editing", "0"},
       "--editing given '0', which is none of edited (1), not-edited (2), mixed (3)"},
      {{"--scaling", "x\ny"},
       "--scaling given 'x\\x0Ay', which is none of manual (1), automatic (2)"},
      {{"--\r"}, "unknown option --\\x0D"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.arguments);
    // EXPECT instead of ASSERT lets the remaining rows run after a mismatch, and the printed
    // arguments tell which row failed.
    EXPECT_EQ(parsed.action, CommandAction::usage_error) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.problem, c.problem) << ::testing::PrintToString(c.arguments);
    // Control characters from the arguments are written as codes, a line feed as the four
    // characters \x0A, so text typed by the user cannot split the message into two lines.
    EXPECT_EQ(parsed.problem.find('\n'), std::string::npos);
  }
  // The program name, the hint at --help and the single line end are added only here, around the
  // bare problem.
  EXPECT_EQ(usage_error_text("unknown option -x"),
            "saotables: unknown option -x (see saotables --help)\n");
}

}  // namespace
}  // namespace saotables
