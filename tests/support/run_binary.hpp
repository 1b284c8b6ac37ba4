// Runs the built program as an operator would: answers piped on standard input (or typed on a
// pseudo-terminal), console and error output captured.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "support/captured_fd.hpp"

namespace saotables::testing {

constexpr int kNoTerminal = -2;  // run_on_terminal: this machine gives no pseudo-terminal

struct ProgramRun {
  int status = -1;     // exit status
  std::string output;  // standard output
  std::string error;   // standard error
};

[[noreturn]] inline void exec_program(const std::string& directory,
                                      const std::vector<std::string>& arguments) {
  if (::chdir(directory.c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  std::string program = SAOTABLES_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  _exit(127);
}

inline int wait_status(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The answers go through a pipe; the program runs in `directory`.
inline ProgramRun run_piped(const std::string& directory, const std::string& answers,
                            const std::vector<std::string>& arguments = {}) {
  CapturedFd output;
  CapturedFd error;
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_fds[0], 0);
    ::dup2(output.fd(), 1);
    ::dup2(error.fd(), 2);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    exec_program(directory, arguments);
  }
  ::close(pipe_fds[0]);
  // A program that ends without reading all of its input closes the pipe: the write fails
  // instead of ending the test with SIGPIPE.
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  std::string_view rest = answers;
  while (!rest.empty()) {
    const ssize_t written = ::write(pipe_fds[1], rest.data(), rest.size());
    if (written <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  ::close(pipe_fds[1]);
  ::signal(SIGPIPE, previous);
  ProgramRun run;
  run.status = wait_status(pid);
  run.output = output.bytes();
  run.error = error.bytes();
  return run;
}

// The program's standard input and output are a terminal (echo and output translation off, so
// the bytes read back are exactly the program's); the answers are typed one line at a time.
inline ProgramRun run_on_terminal(const std::string& directory,
                                  const std::vector<std::string>& answer_lines,
                                  const std::vector<std::string>& arguments = {}) {
  CapturedFd error;
  int master = -1;
  struct termios settings {};
  ::cfmakeraw(&settings);
  settings.c_lflag |= ICANON;  // line by line, as typed
  settings.c_iflag |= ICRNL;
  const pid_t pid = ::forkpty(&master, nullptr, &settings, nullptr);
  if (pid < 0) return ProgramRun{kNoTerminal, {}, {}};
  if (pid == 0) {
    ::dup2(error.fd(), 2);
    exec_program(directory, arguments);
  }
  ProgramRun run;
  for (const std::string& line : answer_lines) {
    const std::string typed = line + "\n";
    if (::write(master, typed.data(), typed.size()) < 0) break;
  }
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(master, block, sizeof block);
    if (got <= 0) break;  // EIO once the program has ended
    run.output.append(block, static_cast<std::size_t>(got));
  }
  ::close(master);
  run.status = wait_status(pid);
  run.error = error.bytes();
  return run;
}

}  // namespace saotables::testing
