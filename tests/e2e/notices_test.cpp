// The notices of a month as they reach their file. They are written a block at a time, and
// must still be the same bytes in the same order: before the tables and before an error report
// on the same file, after the dialogue's prompts, at a terminal too; and a failed write of them
// is the run's error, also when the reading fails after it.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/run_binary.hpp"
#include "support/sao_text.hpp"
#include "support/small_month.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::ProgramRun;
using testing::run_piped;
using testing::WorkDir;

// The notice of a sounding of another month, when the month tabulated is February.
const std::string kNotice =
    "   Data for mixed months, continuing for the Month of     February\r\n";
const std::vector<std::string> kNames{"--station", "Small Station", "--system", "Test Sounder"};
const std::string kAnswers = testing::small_month_answers("input.sao", "tables.txt");
const std::string& kOld = testing::kOldTables;

// The dialogue's prompts for kAnswers, as the small month's fixture has them: its console up to
// its first notice.
std::string prompts() {
  const std::string console = WorkDir::read_file(testing::kSmallMonth / "expected-console.txt");
  return console.substr(0, console.find("   Data for mixed months"));
}

// A record of a sounding at noon plus `minute` on day `doy` of 2005: the index, group 1 and the
// time stamp.
std::string stamped_record(int doy, int minute) {
  return testing::index_lines({{1, 4}, {3, 11}}) + "  0.000 60.000 40.500 15.200\r\n" +
         testing::old_stamp_line(5, doy, 12, minute, 0);
}

// A sounding of February 2005 first, then `count` soundings of March: a notice each.
std::string month_with_notices(int count) {
  std::string text = stamped_record(32, 0);
  for (int i = 0; i < count; ++i) text += stamped_record(60 + i % 28, i % 48);
  return text;
}

// A line no index begins with, and the report of the reading that meets it after `before`.
const std::string kBadLine = "  x\r\n";
std::string bad_line_report(const std::string& before) {
  const auto line = std::count(before.begin(), before.end(), '\n') + 1;
  return "\r\nsaotables(input.sao line " + std::to_string(line) +
         " column 1) : run-time error F6101: READ(input.sao)\r\n- invalid INTEGER\r\n";
}

std::string repeated(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

// Standard error onto standard output, as 2>&1 puts it.
void errors_onto_output() { ::dup2(1, 2); }

std::vector<std::string> options(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kNames.begin(), kNames.end());
  return arguments;
}

struct NoticesTest : ::testing::Test {
  WorkDir dir;
  void SetUp() override { dir.write("tables.txt", kOld); }
  // Only the input and the tables are left, whatever the run did.
  void expect_nothing_left_behind() const {
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"input.sao", "tables.txt"}));
  }
};

// A few notices, and more than one block of them (some 200 kB).
constexpr int kFewNotices = 5;
constexpr int kManyNotices = 3000;

TEST_F(NoticesTest, NoticesComeBeforeTheTablesAndBeforeTheErrorReport) {
  for (const int count : {kFewNotices, kManyNotices}) {
    SCOPED_TRACE(count);
    const std::string month = month_with_notices(count);
    const std::string notices = repeated(kNotice, count);
    dir.write("input.sao", month);
    const ProgramRun to_file =
        run_piped(dir.str(), "", options({"--all-notices", "-o", "tables.txt", "input.sao"}));
    EXPECT_EQ(to_file.status, 0) << to_file.error;
    EXPECT_EQ(to_file.output, "");
    EXPECT_EQ(to_file.error, notices);
    const std::string tables = dir.read("tables.txt");
    EXPECT_EQ(std::count(tables.begin(), tables.end(), '\f'), 14);

    // The tables on standard output, the notices on standard error, both onto one file; the
    // last notice's line end is owed until the end of the run, as every console line's is.
    const ProgramRun together =
        run_piped(dir.str(), "", options({"--all-notices", "input.sao"}), errors_onto_output);
    EXPECT_EQ(together.status, 0);
    EXPECT_TRUE(together.output == notices.substr(0, notices.size() - 2) + tables + "\r\n")
        << "the notices and the tables differ";

    dir.write("tables.txt", kOld);
    dir.write("input.sao", month + kBadLine);
    const std::string report = bad_line_report(month);
    const ProgramRun failed =
        run_piped(dir.str(), "", options({"--all-notices", "-o", "tables.txt", "input.sao"}));
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.error == notices + report) << "ends in: " << failed.error.substr(
                                                         failed.error.size() - 200);
    const ProgramRun dialogue = run_piped(dir.str(), kAnswers, {}, errors_onto_output);
    EXPECT_EQ(dialogue.status, 1);
    EXPECT_TRUE(dialogue.output == prompts() + notices + report)
        << "ends in: " << dialogue.output.substr(dialogue.output.size() - 200);
    EXPECT_EQ(dir.read("tables.txt"), kOld);
    expect_nothing_left_behind();
  }
}

TEST_F(NoticesTest, AtATerminalThePromptsAndTheNoticesComeInTheirOrder) {
  dir.write("input.sao", month_with_notices(kManyNotices));
  const ProgramRun run =
      testing::run_on_terminal(dir.str(), {"input.sao", "tables.txt", "Small Station",
                                           "Test Sounder", "1", "1"});
  if (run.status == testing::kNoTerminal) GTEST_SKIP() << "no pseudo-terminal here";
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_TRUE(run.output == prompts() + repeated(kNotice, kManyNotices))
      << "begins with: " << run.output.substr(0, 600);
}

// The console's file may grow to `bytes` bytes only (a file-size limit: a full disk to the
// program); the error report on standard error is small enough.
std::function<void()> console_limited_to(std::size_t bytes) {
  return [bytes] {
    const struct rlimit limit {bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  };
}

TEST_F(NoticesTest, AFailedWriteOfTheNoticesIsTheRunsErrorEvenWhenTheReadingFailsLater) {
  const std::string no_space =
      "\r\nsaotables(CON) : run-time error F6422: WRITE(CON)\r\n- no space left on device\r\n";
  struct Case {
    const char* what;
    int count;
    std::string end;
  };
  const std::vector<Case> cases{
      {"the write of a full block fails while the month is read", kManyNotices, ""},
      {"the last write fails once the month is read", 100, ""},
      {"the write fails after a failed reading", 100, kBadLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("input.sao", month_with_notices(c.count) + c.end);
    const std::string shown = prompts() + repeated(kNotice, c.count);
    const std::size_t limit = prompts().size() + 1000;  // in the middle of the notices
    const ProgramRun run = run_piped(dir.str(), kAnswers, {}, console_limited_to(limit));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, no_space);
    EXPECT_TRUE(run.output == shown.substr(0, limit)) << run.output.size() << " bytes shown";
    EXPECT_EQ(dir.read("tables.txt"), kOld);
    expect_nothing_left_behind();
  }
}

TEST_F(NoticesTest, NoticesToAFullDeviceEndTheRunAndKeepTheOldTables) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full is not available";
  for (const std::string& end : {std::string(), kBadLine}) {
    SCOPED_TRACE(end.empty() ? "the month read whole" : "the reading fails too");
    dir.write("input.sao", month_with_notices(kFewNotices) + end);
    const ProgramRun run =
        run_piped(dir.str(), "", options({"-o", "tables.txt", "input.sao"}), [] {
          const int full = ::open("/dev/full", O_WRONLY);
          if (full >= 0) ::dup2(full, 2);
        });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(dir.read("tables.txt"), kOld);
    expect_nothing_left_behind();
  }
}

}  // namespace
}  // namespace saotables
