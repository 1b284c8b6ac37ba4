// The progress line of a long run on standard error: with --progress off a terminal a line a
// second without escape codes, apart from the tables; with -q none. The input comes slowly
// through a pipe, so that the run lasts longer than the quiet first second.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/project_paths.hpp"
#include "support/run_binary.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::WorkDir;

// The example month through standard input, its second half after a pause of 1.3 seconds.
testing::ProgramRun slow_run(const std::vector<std::string>& arguments) {
  WorkDir dir;
  const std::string month = WorkDir::read_file(testing::kExampleMonth);
  const std::size_t half = month.find("\n", month.size() / 2) + 1;
  testing::StartedProgram program;
  std::vector<std::string> named{"--station", "Example Station (synthetic)", "--system",
                                 "Generated soundings"};
  named.insert(named.end(), arguments.begin(), arguments.end());
  testing::start_piped(program, dir.str(), named);
  testing::send_answers(program, std::string_view(month).substr(0, half));
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  testing::send_answers(program, std::string_view(month).substr(half));
  return testing::finish_program(program);
}

TEST(Progress, ALineOffATerminalWhenAskedForAndNoneWhenQuiet) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--progress", "-"},
        std::vector<std::string>{"--progress", "--month", "2005-03", "-"}}) {
    const testing::ProgramRun run = slow_run(arguments);
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(run.output, WorkDir::read_file(testing::kExampleTables));
    const std::regex line(R"((^|\n)0 of 1 file, 0\.0 MB, 0 months written, 0\.0 MB/s\n)");
    EXPECT_TRUE(std::regex_search(run.error, line)) << run.error;
    EXPECT_EQ(run.error.find('\x1b'), std::string::npos) << "an escape code off a terminal";
  }
  const testing::ProgramRun quiet = slow_run({"--progress", "-q", "-"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.error, "");
  const testing::ProgramRun unasked = slow_run({"-q", "--month", "2005-03", "-"});
  EXPECT_EQ(unasked.error, "");
}

}  // namespace
}  // namespace saotables
