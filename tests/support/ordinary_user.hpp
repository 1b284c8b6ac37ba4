// Runs part of a test with the rights of an ordinary user, so that permission checks hold
// when the tests run as root too: in a child process which, under root, becomes the user
// nobody (65534). The folders it uses must be open to that user.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace saotables::testing {

constexpr int kNobody = 65534;
constexpr int kCannotDropRoot = 77;

// Returns false when the child could not give up root (the caller skips, saying so). The
// child's failed expectations are printed by the child and fail the test here.
template <typename Body>
bool as_ordinary_user(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      _exit(kCannotDropRoot);
    }
    body();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDropRoot) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the ordinary user's part failed";
  return true;
}

}  // namespace saotables::testing
