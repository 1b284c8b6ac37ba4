// Runs part of a test with the rights of an ordinary user, so that permission checks hold
// when the tests run as root too: in a child process which, under root, becomes the user
// nobody (65534). The folders it uses must be open to that user. The built program may lie
// where that user cannot reach it (a clone in a private folder, mktemp -d): the child runs a
// copy of it in a folder of its own that the user can reach.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "support/run_binary.hpp"
#include "support/work_dir.hpp"

namespace saotables::testing {

constexpr int kNobody = 65534;
constexpr int kCannotDropRoot = 77;
constexpr int kCannotReachProgram = 78;

// Returns false when the child could not give up root or run the program as that user (the
// caller skips; the reason is printed here). The child's failed expectations are printed by
// the child and fail the test here.
template <typename Body>
bool as_ordinary_user(Body body) {
  WorkDir reachable;  // a folder under the temporary folder, made open to everyone
  const std::filesystem::path copy = reachable.path / "saotables";
  std::error_code failed;
  std::filesystem::copy_file(SAOTABLES_BINARY, copy, failed);
  ::chmod(reachable.str().c_str(), 0755);
  ::chmod(copy.c_str(), 0755);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      _exit(kCannotDropRoot);
    }
    if (failed || ::access(copy.c_str(), X_OK) != 0) _exit(kCannotReachProgram);
    program_to_run() = copy.string();
    body();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDropRoot) {
    std::cout << "[  NOTE    ] this process cannot become an ordinary user\n";
    return false;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotReachProgram) {
    std::cout << "[  NOTE    ] no copy of the program that an ordinary user may run could be made in "
              << std::filesystem::temp_directory_path() << " (mounted noexec?)\n";
    return false;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the ordinary user's part failed";
  return true;
}

}  // namespace saotables::testing
