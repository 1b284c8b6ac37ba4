// The files an interrupting signal removes, seen from a child process that the signal ends.
#include "core/removal_on_signal.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::WorkDir;

// Runs `body` in a child process and returns how it ended: its exit status, or 128 + signal.
template <typename Body>
int in_child(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(RemovalOnSignal, RegisteredFilesGoAndTheSignalEndsTheProcess) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2,
                            SIGXCPU, SIGABRT, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(signal_number);
    WorkDir dir;
    for (const char* name : {"registered", "unregistered", "kept"}) dir.write(name, "x");
    const int ended = in_child([&] {
      remove_files_on_signal();
      register_removal((dir.path / "registered").c_str());
      unregister_removal(register_removal((dir.path / "unregistered").c_str()));
      ::raise(signal_number);
      _exit(0);  // not reached: the signal's default action ends the process
    });
    EXPECT_EQ(ended, 128 + signal_number);
    EXPECT_FALSE(dir.exists("registered"));
    EXPECT_TRUE(dir.exists("unregistered"));
    EXPECT_TRUE(dir.exists("kept"));
  }
}

// Folders go after the files, the deepest first, and only where they are empty; a file is
// found through its folder where the whole path is longer than the system takes.
TEST(RemovalOnSignal, FoldersGoOnceEmptyAndLongPathsAreReached) {
  WorkDir dir;
  std::filesystem::create_directories(dir.path / "made" / "deeper");
  std::filesystem::create_directories(dir.path / "full");
  dir.write("made/deeper/new", "x");
  dir.write("full/someone-else's", "x");
  std::string long_folder = dir.str() + "/";
  while (long_folder.size() < 4000) {
    long_folder += std::string(200, 'f') + "/";
    std::filesystem::create_directory(long_folder);
  }
  const std::string long_name(250, 'n');
  WorkDir::write_file_at(long_folder + long_name, "x");
  const int ended = in_child([&] {
    remove_files_on_signal();
    register_folder_removal((dir.path / "made").c_str());
    register_folder_removal((dir.path / "made" / "deeper").c_str());
    register_folder_removal((dir.path / "full").c_str());
    register_removal((dir.path / "made" / "deeper" / "new").c_str());
    register_removal(long_folder.c_str(), long_name.c_str());
    ::raise(SIGTERM);
  });
  EXPECT_EQ(ended, 128 + SIGTERM);
  EXPECT_FALSE(dir.exists("made"));
  EXPECT_TRUE(dir.exists("full/someone-else's"));
  EXPECT_TRUE(std::filesystem::is_empty(long_folder));
}

TEST(RemovalOnSignal, AnIgnoredSignalStaysIgnored) {
  WorkDir dir;
  dir.write("registered", "x");
  const int ended = in_child([&] {
    ::signal(SIGHUP, SIG_IGN);
    remove_files_on_signal();
    register_removal((dir.path / "registered").c_str());
    ::raise(SIGHUP);
  });
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(dir.exists("registered"));
}

TEST(RemovalOnSignal, SlotsRunOutWithoutHarm) {
  std::vector<int> slots;
  for (int i = 0; i < 256; ++i) slots.push_back(register_removal("/nonexistent/name"));
  EXPECT_EQ(slots.back(), -1);
  EXPECT_EQ(register_removal(std::string(5000, 'n').c_str()), -1);
  for (int slot : slots) unregister_removal(slot);
  const int again = register_removal("/nonexistent/name");
  EXPECT_GE(again, 0);
  unregister_removal(again);
}

}  // namespace
}  // namespace saotables
