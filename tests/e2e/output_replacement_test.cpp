// How the built program replaces an existing tables file: whole or not at all, with its
// permission bits, through symbolic links, and never behind the back of a file it may not write.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ordinary_user.hpp"
#include "support/run_binary.hpp"
#include "support/run_command.hpp"
#include "support/small_month.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::run_piped;
using testing::WorkDir;

using testing::kSmallMonth;
const std::string& kOld = testing::kOldTables;



struct OutputReplacementTest : ::testing::Test {
  WorkDir dir;
  std::string expected;
  void SetUp() override {
    fs::copy_file(kSmallMonth / "input.sao", dir.path / "input.sao");
    expected = WorkDir::read_file(kSmallMonth / "expected-tables.txt");
  }
  ProgramRun run(const std::string& output) const {
    return run_piped(dir.str(), testing::small_month_answers("input.sao", output));
  }
};

TEST_F(OutputReplacementTest, OldTablesAreReplacedWholeWithTheirPermissionBits) {
  dir.write("tables.txt", kOld);
  ::chmod((dir.path / "tables.txt").c_str(), 0604);
  const ProgramRun result = run("tables.txt");
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(dir.read("tables.txt"), expected);
  struct stat status {};
  ::stat((dir.path / "tables.txt").c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"input.sao", "tables.txt"}));
}

TEST_F(OutputReplacementTest, SymbolicLinkStaysAndTheFileItNamesGetsTheTables) {
  fs::create_directory(dir.path / "kept");
  dir.write("kept/tables.txt", kOld);
  fs::create_symlink("kept/tables.txt", dir.path / "link.txt");
  const ProgramRun result = run("link.txt");
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_TRUE(fs::is_symlink(dir.path / "link.txt"));
  EXPECT_EQ(dir.read("kept/tables.txt"), expected);
  EXPECT_EQ(dir.names("kept"), std::vector<std::string>{"tables.txt"});
}

TEST_F(OutputReplacementTest, HardLinkedFileIsWrittenInPlaceForEveryName) {
  dir.write("tables.txt", kOld);
  fs::create_hard_link(dir.path / "tables.txt", dir.path / "other-name.txt");
  const ProgramRun result = run("tables.txt");
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(dir.read("tables.txt"), expected);
  EXPECT_EQ(dir.read("other-name.txt"), expected);
}

TEST_F(OutputReplacementTest, FailedRunLeavesNoNewFileAndTheOldTablesAsTheyWere) {
  dir.write("bad.sao", "  x\r\n");
  dir.write("tables.txt", kOld);
  for (const char* output : {"tables.txt", "new.txt"}) {
    SCOPED_TRACE(output);
    const ProgramRun result = run_piped(dir.str(), testing::small_month_answers("bad.sao", output));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.error.find("F6101"), std::string::npos) << result.error;
  }
  // Interrupted dialogue: the answers end after the output's name.
  EXPECT_EQ(run_piped(dir.str(), "input.sao\nnew.txt\n").status, 1);
  EXPECT_EQ(dir.read("tables.txt"), kOld);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"bad.sao", "input.sao", "tables.txt"}));
}

TEST_F(OutputReplacementTest, OutputNamingTheInputThroughALinkIsRefused) {
  fs::create_symlink("input.sao", dir.path / "alias.txt");
  const ProgramRun result = run("alias.txt");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.error,
            "\r\nsaotables(alias.txt) : run-time error F6413: OPEN(alias.txt)\r\n"
            "- file already open\r\n");
  EXPECT_EQ(WorkDir::read_file(dir.path / "input.sao"),
            WorkDir::read_file(kSmallMonth / "input.sao"));
}

// An output name as long as the system takes is written: the new file beside it never makes
// it fail. Found by a 4,088-byte path that `touch` takes, refused with F6409.
TEST_F(OutputReplacementTest, OutputNameAsLongAsTheSystemTakesIsWritten) {
  std::string folder = "deep";
  while (dir.str().size() + 1 + folder.size() < 3800) folder += "/" + std::string(200, 'd');
  fs::create_directories(dir.path / folder);
  const std::string output = folder + "/" + std::string(4088 - dir.str().size() - 2 - folder.size(), 't');
  ASSERT_EQ((dir.path / output).string().size(), 4088u);
  for (const char* old : {"", "old tables\r\n"}) {
    SCOPED_TRACE(*old == '\0' ? "a new file" : "an old one");
    if (*old != '\0') dir.write(output, old);
    const ProgramRun result = run_piped(
        dir.str(), "", {"-o", (dir.path / output).string(), "--station", "Small Station",
                        "--system", "Test Sounder", "--scaling", "1", "--editing", "1",
                        "input.sao"});
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_TRUE(dir.read(output) == expected);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / folder), fs::directory_iterator()), 1);
  }
}

// An output that is the program's own standard output or error is written through it, as the
// shell opened it: appending keeps what the file holds. Found by `-o /dev/stdout >> log`,
// which emptied the log.
TEST_F(OutputReplacementTest, OwnStandardOutputOrErrorKeepsItsAppendMode) {
  const std::string program = testing::shell_word(SAOTABLES_BINARY);
  const std::vector<std::string> commands{
      program + " -q -o /dev/stdout \"$@\" >> log",
      program + " -q -o /dev/stderr \"$@\" 2>> log",
      program + " -q -o log \"$@\" >> log",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    dir.write("log", "the log before\n");
    const testing::CommandRun result = testing::run_command(
        "cd " + testing::shell_word(dir.str()) + " && set -- --station 'Small Station' " +
        "--system 'Test Sounder' --scaling 1 --editing 1 input.sao && { " + command + "; }");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(dir.read("log") == "the log before\n" + expected);
  }
}

// Permissions, seen by an ordinary user: a file without write permission gives the WRITE
// error it always gave and stays; a writable file in a folder that takes no new file is
// written in place.
TEST_F(OutputReplacementTest, PermissionsDecideWhatCanBeReplaced) {
  fs::create_directory(dir.path / "closed");
  dir.write("read-only.txt", kOld);
  dir.write("closed/tables.txt", kOld);
  ::chmod((dir.path / "read-only.txt").c_str(), 0444);
  ::chmod((dir.path / "closed/tables.txt").c_str(), 0666);
  if (::geteuid() == 0) {  // the ordinary user's own file, in a folder of root's
    const std::string own = (dir.path / "closed/tables.txt").string();
    EXPECT_EQ(::chown(own.c_str(), testing::kNobody, testing::kNobody), 0);
  }
  ::chmod((dir.path / "closed").c_str(), 0555);
  ::chmod(dir.str().c_str(), 0777);
  const bool ran = testing::as_ordinary_user([&] {
    const ProgramRun refused = run("read-only.txt");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.error,
              "\r\nsaotables(read-only.txt) : run-time error F6421: WRITE(read-only.txt)\r\n"
              "- file read-only or locked against writing\r\n");
    const ProgramRun in_place = run("closed/tables.txt");
    EXPECT_EQ(in_place.status, 0) << in_place.error;
  });
  if (!ran) GTEST_SKIP() << "cannot run as an ordinary user here";
  EXPECT_EQ(dir.read("read-only.txt"), kOld);
  EXPECT_EQ(dir.read("closed/tables.txt"), expected);
  EXPECT_EQ(dir.names("closed"), std::vector<std::string>{"tables.txt"});
}

}  // namespace
}  // namespace saotables
