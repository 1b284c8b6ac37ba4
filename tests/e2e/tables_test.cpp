// Whole runs of the built program against worked-out fixtures: for each fixture the answers are
// piped in, and the whole output file and the whole console text must equal the expected files
// byte for byte (tests/e2e/fixtures/README.md says how those were made and checked).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/project_paths.hpp"
#include "support/run_binary.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::ProgramRun;
using testing::run_piped;
using testing::WorkDir;

const std::filesystem::path& kSource = testing::kSourceDir;
const std::filesystem::path& kFixtures = testing::kFixturesDir;

struct Fixture {
  const char* name;
  std::filesystem::path input;    // the SAO file
  std::filesystem::path answers;  // the operator's lines
  // Inside the temporary directory: where the program runs, where the input is copied to
  // (under the name the answers give), and where the answers send the tables.
  std::string run_folder;
  std::string input_copy;
  std::string tables;
  std::filesystem::path expected;  // folder of expected-tables.txt and expected-console.txt
};

const std::vector<Fixture>& Fixtures() {
  static const std::vector<Fixture> fixtures{
      {"SmallMonth", kFixtures / "small-month" / "input.sao",
       kFixtures / "small-month" / "answers.txt", ".", "input.sao", "tables.txt",
       kFixtures / "small-month"},
      {"Empty", kFixtures / "empty" / "input.sao", kFixtures / "empty" / "answers.txt", ".",
       "input.sao", "tables.txt", kFixtures / "empty"},
      // The example's answers name ../out/example-tables.txt, as run from examples/.
      {"ExampleMonth", kSource / "examples" / "example-month.sao",
       kSource / "examples" / "answers.txt", "examples", "examples/example-month.sao",
       "out/example-tables.txt", kFixtures / "example-month"},
  };
  return fixtures;
}

// CR, LF and form feed made visible, so that a line end or page start that differs shows.
std::string Visible(const std::string& line) {
  std::string shown;
  for (const char c : line) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\f') {
      shown += "\\f";
    } else {
      shown += c;
    }
  }
  return shown;
}

// Empty when the two are equal; otherwise where they first differ, line by line (LF ends a line).
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  std::size_t start = 0;
  int line = 1;
  for (;;) {
    const std::size_t expected_end = expected.find('\n', start);
    const std::size_t actual_end = actual.find('\n', start);
    const std::string want = expected.substr(start, expected_end == std::string::npos
                                                        ? std::string::npos
                                                        : expected_end + 1 - start);
    const std::string got = actual.substr(
        std::min(start, actual.size()),
        actual_end == std::string::npos ? std::string::npos : actual_end + 1 - start);
    if (want != got) {
      std::size_t column = 0;
      while (column < want.size() && column < got.size() && want[column] == got[column]) {
        ++column;
      }
      return "first difference in line " + std::to_string(line) + ", column " +
             std::to_string(column + 1) + " (" + std::to_string(expected.size()) +
             " bytes expected, " + std::to_string(actual.size()) + " written)\n  expected: [" +
             Visible(want) + "]\n  written:  [" + Visible(got) + "]";
    }
    start = expected_end + 1;
    ++line;
  }
}

class Tables : public ::testing::TestWithParam<Fixture> {};

TEST_P(Tables, OutputFileAndConsoleAreExactlyTheExpectedOnes) {
  const Fixture& fixture = GetParam();
  for (const std::filesystem::path& file :
       {fixture.input, fixture.answers, fixture.expected / "expected-tables.txt",
        fixture.expected / "expected-console.txt"}) {
    ASSERT_TRUE(std::filesystem::exists(file)) << "missing fixture file " << file;
  }
  WorkDir dir;
  std::filesystem::create_directories(dir.path / fixture.run_folder);
  std::filesystem::create_directories((dir.path / fixture.tables).parent_path());
  std::filesystem::copy_file(fixture.input, dir.path / fixture.input_copy);

  const ProgramRun run = run_piped((dir.path / fixture.run_folder).string(),
                                   WorkDir::read_file(fixture.answers));

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.error, "");
  ASSERT_TRUE(dir.exists(fixture.tables)) << "no output file " << fixture.tables;
  const std::string tables_difference = FirstDifference(
      WorkDir::read_file(fixture.expected / "expected-tables.txt"), dir.read(fixture.tables));
  EXPECT_TRUE(tables_difference.empty()) << "output file: " << tables_difference;
  const std::string console_difference = FirstDifference(
      WorkDir::read_file(fixture.expected / "expected-console.txt"), run.output);
  EXPECT_TRUE(console_difference.empty()) << "console: " << console_difference;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Tables, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                           return std::string(info.param.name);
                         });

// The comparison itself: a difference is reported at its line, also when one side is shorter.
TEST(FirstDifference, NamesTheFirstLineThatDiffers) {
  EXPECT_EQ(FirstDifference("a\r\nb\r\n", "a\r\nb\r\n"), "");
  EXPECT_NE(FirstDifference("a\r\nb\r\n", "a\r\nc\r\n").find("line 2, column 1"),
            std::string::npos);
  EXPECT_NE(FirstDifference("a\r\nb\r\n", "a\r\n").find("line 2"), std::string::npos);
  EXPECT_NE(FirstDifference("a\r\n", "a\r\nextra\r\n").find("line 2"), std::string::npos);
  EXPECT_NE(FirstDifference("\fab\r\n", "\fab\n").find("expected: [\\fab\\r\\n]"),
            std::string::npos);
}

}  // namespace
}  // namespace saotables
