// The build as a newcomer meets it: the README's install recipe needs no test framework, and
// the first command (make example) and make test after it configure the program alike, so
// the second compiles none of it again.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_command.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::run_command;
using testing::shell_word;
using testing::WorkDir;

const std::string kSource = SAOTABLES_SOURCE_DIR;

std::string cmake() { return shell_word(SAOTABLES_CMAKE); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The commands `make <target>` would run for a build in `build`, without running them.
std::vector<std::string> make_commands(const std::string& target, const std::string& build) {
  const testing::CommandRun dry = run_command("make -n -C " + shell_word(kSource) + " " + target +
                                              " BUILD=" + shell_word(build) + " JOBS=2");
  EXPECT_EQ(dry.status, 0) << dry.output;
  return lines_of(dry.output);
}

std::string command_starting(const std::vector<std::string>& commands, const std::string& start) {
  for (const std::string& command : commands) {
    if (command.starts_with(start)) return command;
  }
  ADD_FAILURE() << "no command beginning with " << start;
  return "";
}

// The compile command of every source file of the program, by file, as configured now.
std::map<std::string, std::string> program_compile_commands(const std::string& build) {
  const std::string json = WorkDir::read_file(std::filesystem::path(build) / "compile_commands.json");
  std::map<std::string, std::string> commands;
  std::string command;
  for (const std::string& line : lines_of(json)) {
    const std::size_t key = line.find("\"command\": \"");
    if (key != std::string::npos) command = line.substr(key);
    const std::size_t file = line.find("\"file\": \"" + kSource + "/src/");
    if (file != std::string::npos) commands[line.substr(file)] = command;
  }
  return commands;
}

TEST(BuildSetup, TheInstallRecipeConfiguresWithoutGoogleTestAndBuildsNoTests) {
  WorkDir build;
  const testing::CommandRun configure =
      run_command(cmake() + " -S " + shell_word(kSource) + " -B " + shell_word(build.str()) +
                  " -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON");
  ASSERT_EQ(configure.status, 0) << configure.output;
  const testing::CommandRun targets =
      run_command(cmake() + " --build " + shell_word(build.str()) + " --target help");
  ASSERT_EQ(targets.status, 0) << targets.output;
  EXPECT_NE(targets.output.find("saotables"), std::string::npos) << targets.output;
  EXPECT_EQ(targets.output.find("test_"), std::string::npos) << targets.output;
}

TEST(BuildSetup, MakeExampleBuildsTheProgramAloneAndMakeTestKeepsItsObjects) {
  WorkDir build;
  const std::vector<std::string> example = make_commands("example", build.str());
  const std::vector<std::string> test = make_commands("test", build.str());
  EXPECT_TRUE(command_starting(example, "cmake --build").ends_with("--target saotables"));

  // Configured as make example configures it, then as make test does: every source file of
  // the program keeps its compile command, so nothing of it is compiled again.
  const std::string export_commands = " -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null";
  const testing::CommandRun first = run_command(
      "cd " + shell_word(kSource) + " && " + command_starting(example, "cmake -S") + export_commands);
  ASSERT_EQ(first.status, 0) << first.output;
  const std::map<std::string, std::string> before = program_compile_commands(build.str());
  const testing::CommandRun second = run_command(
      "cd " + shell_word(kSource) + " && " + command_starting(test, "cmake -S") + export_commands);
  ASSERT_EQ(second.status, 0) << second.output;
  const std::map<std::string, std::string> after = program_compile_commands(build.str());
  EXPECT_GT(before.size(), 50U);
  EXPECT_EQ(before, after);
}

}  // namespace
}  // namespace saotables
