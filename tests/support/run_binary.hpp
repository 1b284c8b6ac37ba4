// Runs the built program as an operator would: answers piped on standard input (or typed on a
// pseudo-terminal), console and error output captured.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/captured_fd.hpp"

namespace saotables::testing {

constexpr int kNoTerminal = -2;  // run_on_terminal: this machine gives no pseudo-terminal

struct ProgramRun {
  int status = -1;     // exit status
  std::string output;  // standard output
  std::string error;   // standard error
  long peak_memory_kib = 0;  // the largest resident size it reached
};

// The program the runs start: the built one, or a copy of it (support/ordinary_user.hpp).
inline std::string& program_to_run() {
  static std::string program = SAOTABLES_BINARY;
  return program;
}

[[noreturn]] inline void exec_program(const std::string& directory,
                                      const std::vector<std::string>& arguments) {
  if (::chdir(directory.c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  std::string program = program_to_run();
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  _exit(127);
}

// How the program ended: its exit status, or 128 + the signal that ended it.
inline int wait_status(pid_t pid, long* peak_memory_kib = nullptr) {
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  if (peak_memory_kib != nullptr) *peak_memory_kib = usage.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A program started with its answers coming through a pipe, written bit by bit by the test.
struct StartedProgram {
  pid_t pid = -1;
  int answers = -1;  // the pipe's writing end
  CapturedFd output;
  CapturedFd error;
};

// Starts the program in `directory`; `in_child` runs in the child just before (limits,
// environment, signal dispositions).
inline void start_piped(StartedProgram& program, const std::string& directory,
                        const std::vector<std::string>& arguments = {},
                        const std::function<void()>& in_child = {}) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return;
  program.pid = ::fork();
  if (program.pid == 0) {
    ::dup2(pipe_fds[0], 0);
    ::dup2(program.output.fd(), 1);
    ::dup2(program.error.fd(), 2);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    if (in_child) in_child();
    exec_program(directory, arguments);
  }
  ::close(pipe_fds[0]);
  program.answers = pipe_fds[1];
}

inline void send_answers(const StartedProgram& program, std::string_view answers) {
  // A program that ends without reading all of its input closes the pipe: the write fails
  // instead of ending the test with SIGPIPE.
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  while (!answers.empty()) {
    const ssize_t written = ::write(program.answers, answers.data(), answers.size());
    if (written <= 0) break;
    answers.remove_prefix(static_cast<std::size_t>(written));
  }
  ::signal(SIGPIPE, previous);
}

// Ends the answers, waits for the program and collects what it wrote.
inline ProgramRun finish_program(StartedProgram& program) {
  if (program.answers >= 0) ::close(program.answers);
  program.answers = -1;
  ProgramRun run;
  run.status = wait_status(program.pid, &run.peak_memory_kib);
  run.output = program.output.bytes();
  run.error = program.error.bytes();
  return run;
}

// The answers go through a pipe; the program runs in `directory`.
inline ProgramRun run_piped(const std::string& directory, const std::string& answers,
                            const std::vector<std::string>& arguments = {},
                            const std::function<void()>& in_child = {}) {
  StartedProgram program;
  start_piped(program, directory, arguments, in_child);
  if (program.pid < 0) return {};
  send_answers(program, answers);
  return finish_program(program);
}

// The program's standard input is a pseudo-terminal (echo and output translation off, so the
// bytes read back are exactly the program's), its standard output that terminal too or, with
// `output_to_file`, a file; the answers are typed one line at a time.
inline ProgramRun run_with_typed_answers(const std::string& directory,
                                         const std::vector<std::string>& answer_lines,
                                         const std::vector<std::string>& arguments,
                                         bool output_to_file) {
  CapturedFd output;
  CapturedFd error;
  int master = -1;
  struct termios settings {};
  ::cfmakeraw(&settings);
  settings.c_lflag |= ICANON;  // line by line, as typed
  settings.c_iflag |= ICRNL;
  const pid_t pid = ::forkpty(&master, nullptr, &settings, nullptr);
  if (pid < 0) return ProgramRun{kNoTerminal, {}, {}};
  if (pid == 0) {
    if (output_to_file) ::dup2(output.fd(), 1);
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
  if (output_to_file) run.output = output.bytes();
  run.error = error.bytes();
  return run;
}

// Standard input and output are a terminal.
inline ProgramRun run_on_terminal(const std::string& directory,
                                  const std::vector<std::string>& answer_lines,
                                  const std::vector<std::string>& arguments = {}) {
  return run_with_typed_answers(directory, answer_lines, arguments, false);
}

// The answers are typed on a terminal while standard output goes to a file, as in
// `saotables > tables.txt` at a shell's prompt.
inline ProgramRun run_typed_into_file(const std::string& directory,
                                      const std::vector<std::string>& answer_lines,
                                      const std::vector<std::string>& arguments = {}) {
  return run_with_typed_answers(directory, answer_lines, arguments, true);
}

}  // namespace saotables::testing
