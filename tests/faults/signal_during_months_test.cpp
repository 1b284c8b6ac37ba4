// A signal at any moment of a run over many months, with each month's tables and exports
// written beside the reading on a thread of their own, leaves none of the run's new files
// behind (the hidden ones that take the old ones' places at the commit). Found by killing
// `saotables --each-month -o 't/{year}-{month}.txt' --export web` at random moments with
// SIGTERM or SIGHUP, which left `.2020-07.txt.1xWiHq` and `web/2020-02/.index.html.R8G2mp`
// when the signal came between the making of a file and its registration for removal.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/project_paths.hpp"
#include "support/run_binary.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

namespace fs = std::filesystem;

// A scratch folder in memory where the machine has one (a month's files are flushed to the
// disk at each commit, which a hundred runs on a disk would wait for).
struct ScratchFolder {
  fs::path path;
  ScratchFolder() {
    std::string pattern = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                        : fs::temp_directory_path()) /
                          "saotables-signals-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
};

// Twelve generated months, 2019-07 to 2020-06, one sounding an hour: one file of them all.
bool make_archive(const fs::path& folder) {
  const fs::path generator = testing::kProgramDir / "sao_generator";
  for (int i = 0; i < 12; ++i) {
    const int year = i < 6 ? 2019 : 2020;
    const int month = (i + 6) % 12 + 1;
    const std::string command = "'" + generator.string() + "' --cadence 60 --year " +
                                std::to_string(year) + " --month " + std::to_string(month) +
                                " -o - >> '" + (folder / "archive.sao").string() + "'";
    if (std::system(command.c_str()) != 0) return false;
  }
  return true;
}

// The hidden files left under `folder`, at any depth.
std::vector<std::string> hidden_files(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (fs::recursive_directory_iterator entry(folder, ignored), end; entry != end;
       entry.increment(ignored)) {
    if (entry->path().filename().string().starts_with(".")) {
      found.push_back(fs::relative(entry->path(), folder).string());
    }
  }
  return found;
}

TEST(SignalDuringMonths, NoNewFileIsLeftWhereverTheSignalComes) {
  const ScratchFolder scratch;
  ASSERT_FALSE(scratch.path.empty());
  ASSERT_TRUE(make_archive(scratch.path)) << "the generator is built beside the program";
  const std::vector<std::string> arguments{"-q", "--each-month", "-o", "t/{year}-{month}.txt",
                                           "--export", "web", "archive.sao"};
  const auto clear_outputs = [&] {
    fs::remove_all(scratch.path / "t");
    fs::remove_all(scratch.path / "web");
  };
  // A whole run, to know how long one lasts.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(testing::run_piped(scratch.path.string(), "", arguments).status, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  ASSERT_EQ(hidden_files(scratch.path), std::vector<std::string>{});
  const std::array kSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1,
                            SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGRTMIN};
  std::mt19937 random(20200701);
  std::uniform_int_distribution<long> moment(0, whole.count());
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kRuns = 20;  // each run some times slower: the ordinary build makes the hundred
#else
  constexpr int kRuns = 100;
#endif
  for (int run = 0; run < kRuns; ++run) {
    clear_outputs();
    const int signal_number = kSignals[static_cast<std::size_t>(run) % kSignals.size()];
    SCOPED_TRACE("run " + std::to_string(run) + ", signal " + std::to_string(signal_number));
    testing::StartedProgram program;
    testing::start_piped(program, scratch.path.string(), arguments);
    ASSERT_GT(program.pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(program.pid, signal_number);
    const testing::ProgramRun ended = testing::finish_program(program);
    EXPECT_TRUE(ended.status == 0 || ended.status == 128 + signal_number) << ended.status;
    EXPECT_EQ(hidden_files(scratch.path), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace saotables
