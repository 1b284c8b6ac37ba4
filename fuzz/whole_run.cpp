// Fuzz target 3: a whole run in-process, the dialogue answered and the input read from the
// one input. The harness names the files itself, so that no input can make the run write
// anywhere but to NUL or its scratch folder.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_targets.hpp"
#include "run/run_program.hpp"
#include "scratch_files.hpp"

namespace saotables::fuzz {

namespace {

constexpr std::string_view kFixedAnswers = "Station\nSystem\n1\n1\n";

// A folder of this process's own for the pages that go to a file, removed at exit.
char scratch[64];

void remove_scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

const char* scratch_folder() {
  if (scratch[0] == '\0') {
    std::snprintf(scratch, sizeof scratch, "%s/saotables-fuzz-XXXXXX",
                  ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (::mkdtemp(scratch) == nullptr) std::abort();
    std::atexit(remove_scratch);
  }
  return scratch;
}

int null_fd() {
  static const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  return fd;
}

}  // namespace

int whole_run(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = as_text(data, size);
  const std::size_t nul = bytes.find('\0');
  const std::string_view answers = nul == std::string_view::npos ? kFixedAnswers
                                                                 : bytes.substr(0, nul);
  const std::string_view sao = nul == std::string_view::npos ? bytes : bytes.substr(nul + 1);
  const MemoryFile input(sao);
  // One run in four writes its pages to a file (replacing the last one's), the others to NUL.
  const std::string output =
      size % 4 == 0 ? std::string(scratch_folder()) + "/tables.txt" : std::string("NUL");
  const MemoryFile typed(std::string(input.path()) + "\n" + output + "\n" + std::string(answers));
  run_saotables({}, ProgramStreams{typed.fd, null_fd(), null_fd()});
  return 0;
}

}  // namespace saotables::fuzz
