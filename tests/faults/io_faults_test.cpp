// The built program meeting the ways a disk, a pipe and the system fail: each fault ends in the
// tables or in the right report with exit status 1, never in a reported success after a failed
// write, and the old tables stay whole. System calls are made to fail by a preloaded library
// (shim/io_fault_shim.cpp), by limits set for the program, or by a real small file system.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/replacement_file.hpp"
#include "support/large_month.hpp"
#include "support/project_paths.hpp"
#include "support/run_binary.hpp"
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
const std::string kAnswers = testing::small_month_answers("input.sao", "tables.txt");

using Environment = std::map<std::string, std::string>;

std::string report(const std::string& file, const std::string& error,
                   const std::string& message) {
  return "\r\nsaotables(" + file + ") : run-time error " + error + "\r\n- " + message + "\r\n";
}

// The child's part of a run under the preloaded faults.
std::function<void()> with_faults(const Environment& faults) {
  return [faults] {
    ::setenv("LD_PRELOAD", SAOTABLES_FAULT_SHIM, 1);
    // A sanitized build wants its runtime first among the libraries; the shim comes before it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan == nullptr ? "" : asan) +
                                (asan == nullptr ? "" : ":") + "verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    for (const auto& [name, value] : faults) ::setenv(name.c_str(), value.c_str(), 1);
  };
}

// Whether the file system of the folder makes files without a name (O_TMPFILE).
bool unnamed_files_in(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

int count_pages(const std::string& tables) {
  return static_cast<int>(std::count(tables.begin(), tables.end(), '\f'));
}

struct IoFaultTest : ::testing::Test {
  WorkDir dir;
  std::string expected_tables;
  void SetUp() override {
    fs::copy_file(kSmallMonth / "input.sao", dir.path / "input.sao");
    dir.write("tables.txt", kOld);
    expected_tables = WorkDir::read_file(kSmallMonth / "expected-tables.txt");
  }
  ProgramRun run(const std::function<void()>& in_child) const {
    return run_piped(dir.str(), kAnswers, {}, in_child);
  }
  // The old tables whole, and nothing else left behind.
  void expect_old_tables_kept() const {
    EXPECT_EQ(dir.read("tables.txt"), kOld);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"input.sao", "tables.txt"}));
  }
};

TEST_F(IoFaultTest, InterruptedAndShortCallsGiveTheSameTables) {
  const std::string console = WorkDir::read_file(kSmallMonth / "expected-console.txt");
  const std::vector<Environment> cases{
      {{"SAOTABLES_FAULT_EINTR", "1"}},
      {{"SAOTABLES_FAULT_SHORT", "7"}},
      {{"SAOTABLES_FAULT_EINTR", "1"}, {"SAOTABLES_FAULT_SHORT", "1"}},
  };
  for (const Environment& faults : cases) {
    SCOPED_TRACE(faults.begin()->first + (faults.size() > 1 ? " and more" : ""));
    dir.write("tables.txt", kOld);
    const ProgramRun result = run(with_faults(faults));
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(result.output, console);
    EXPECT_EQ(dir.read("tables.txt"), expected_tables);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"input.sao", "tables.txt"}));
  }
}

TEST_F(IoFaultTest, ReadErrorInTheMiddleOfTheInputIsReported) {
  // The same month compressed: the error comes while the gzip data are read.
  const std::string plain = dir.read("input.sao");
  gzFile packed = gzopen((dir.path / "input.gz").c_str(), "wb");
  ASSERT_NE(packed, nullptr);
  gzwrite(packed, plain.data(), static_cast<unsigned>(plain.size()));
  gzclose(packed);
  for (const auto& [input, fail_at] : {std::pair<std::string, std::string>{"input.sao", "20000"},
                                       {"input.gz", "1500"}}) {
    SCOPED_TRACE(input);
    const ProgramRun result =
        run_piped(dir.str(), testing::small_month_answers(input, "tables.txt"), {},
                  with_faults({{"SAOTABLES_FAULT_READ_EIO", fail_at}}));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.error.rfind("\r\nsaotables(" + input + " line ", 0), 0u) << result.error;
    EXPECT_NE(result.error.find(") : run-time error F6500: READ(" + input + ")\r\n"
                                "- file not open for reading or file locked\r\n"),
              std::string::npos)
        << result.error;
    EXPECT_EQ(dir.read("tables.txt"), kOld);
  }
  fs::remove(dir.path / "input.gz");
  expect_old_tables_kept();
}

// A file large enough to be read in chunks on several threads: a read error anywhere in it is
// the report a reading record by record gives, naming the line the failing byte is in; and
// interrupted and short reads change nothing.
TEST_F(IoFaultTest, ReadErrorInALargeFileIsReportedAtItsLine) {
  const std::optional<std::string> month = testing::large_month();
  if (!month) GTEST_SKIP() << "sao_generator is not built";
  const std::string& large = *month;
  dir.write("large.sao", large);
  const auto one_cpu = [] {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(0, &cpus);
    ::sched_setaffinity(0, sizeof cpus, &cpus);
  };
  // In the middle of a chunk, at the first byte of one, and in the last line.
  for (const long fail_at : {3000017L, 131072L * 20, static_cast<long>(large.size()) - 5}) {
    SCOPED_TRACE(fail_at);
    const long line = 1 + std::count(large.begin(), large.begin() + fail_at, '\n');
    const std::string expected = "\r\nsaotables(large.sao line " + std::to_string(line) +
                                 ") : run-time error F6500: READ(large.sao)\r\n"
                                 "- file not open for reading or file locked\r\n";
    const Environment faults{{"SAOTABLES_FAULT_READ_EIO", std::to_string(fail_at)}};
    for (const bool single : {false, true}) {
      SCOPED_TRACE(single ? "one cpu" : "all cpus");
      const ProgramRun result = run_piped(
          dir.str(), "", {"-q", "-o", "tables.txt", "large.sao"}, [&] {
            if (single) one_cpu();
            with_faults(faults)();
          });
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.error, expected);
      EXPECT_EQ(dir.read("tables.txt"), kOld);
    }
  }
  // Interrupted and short reads change nothing.
  const ProgramRun whole = run_piped(
      dir.str(), "",
      {"-q", "--station", "Example Station (synthetic)", "--system", "Generated soundings",
       "--scaling", "manual", "--editing", "edited", "-o", "tables.txt", "large.sao"},
      with_faults({{"SAOTABLES_FAULT_EINTR", "1"}, {"SAOTABLES_FAULT_SHORT", "4093"}}));
  EXPECT_EQ(whole.status, 0) << whole.error;
  EXPECT_TRUE(dir.read("tables.txt") == WorkDir::read_file(testing::kExampleTables));
  dir.write("tables.txt", kOld);
  fs::remove(dir.path / "large.sao");
  expect_old_tables_kept();
}

TEST_F(IoFaultTest, FailedWriteOrFlushIsNeverASuccess) {
  const std::string write_error =
      report("tables.txt", "F6423: WRITE(tables.txt)", "write error");
  const std::vector<Environment> cases{
      {{"SAOTABLES_FAULT_WRITE_EIO", "30000"}},             // in the middle of the pages
      {{"SAOTABLES_FAULT_WRITE_EIO", "0"}},                 // at the first byte
      {{"SAOTABLES_FAULT_FSYNC_EIO", "1"}},                 // every byte written, not kept
      {{"SAOTABLES_FAULT_WRITE_EIO", "30000"}, {"SAOTABLES_FAULT_SHORT", "100"}},
  };
  for (const Environment& faults : cases) {
    SCOPED_TRACE(faults.begin()->first + "=" + faults.begin()->second);
    const ProgramRun result = run(with_faults(faults));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.error, write_error);
    expect_old_tables_kept();
  }
  // A file written in place (it has a second name) is flushed too, and a failed flush reported.
  fs::create_hard_link(dir.path / "tables.txt", dir.path / "second-name.txt");
  const ProgramRun in_place = run(with_faults({{"SAOTABLES_FAULT_FSYNC_EIO", "1"}}));
  EXPECT_EQ(in_place.status, 1);
  EXPECT_EQ(in_place.error, write_error);
}

TEST_F(IoFaultTest, FileSizeLimitInTheMiddleOfThePagesIsADiskFull) {
  const ProgramRun result = run([] {
    const struct rlimit limit {30000, 30000};  // the tables need some 67 000 bytes
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.error,
            report("tables.txt", "F6422: WRITE(tables.txt)", "no space left on device"));
  expect_old_tables_kept();
}

// A mount namespace of this test process's own (each test runs in a process of its own), where
// the test may mount what it needs; false where the machine does not allow that.
bool own_mount_namespace() {
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A real file system too small for the tables, where the machine lets the test make one.
TEST_F(IoFaultTest, SmallFileSystemFillsInTheMiddleOfThePages) {
  const fs::path small = dir.path / "small";
  fs::create_directory(small);
  if (!own_mount_namespace() || ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=32k") != 0) {
    GTEST_SKIP() << "no small file system can be mounted here (needs root and namespaces)";
  }
  dir.write("small/tables.txt", kOld);
  const ProgramRun result = run_piped(
      dir.str(), testing::small_month_answers("input.sao", "small/tables.txt"));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.error, report("small/tables.txt", "F6422: WRITE(small/tables.txt)",
                                 "no space left on device"));
  EXPECT_EQ(dir.read("small/tables.txt"), kOld);
  EXPECT_EQ(dir.names("small"), std::vector<std::string>{"tables.txt"});
  ::umount(small.c_str());
}

// A file mounted on its own, as a container gets a single file: no rename can replace it, so
// the tables and an export are written into it in place.
TEST_F(IoFaultTest, FileMountedOnItsOwnIsWrittenInPlace) {
  dir.write("outside.txt", kOld);
  dir.write("mounted.txt", "");
  const std::string mounted = (dir.path / "mounted.txt").string();
  if (!own_mount_namespace() ||
      ::mount((dir.path / "outside.txt").c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "no file can be mounted here (needs root and namespaces)";
  }
  const ProgramRun result =
      run_piped(dir.str(), testing::small_month_answers("input.sao", "mounted.txt"));
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(dir.read("mounted.txt"), expected_tables);

  ReplacementFile file = begin_replacement(mounted);
  EXPECT_TRUE(file.direct);  // written directly
  write_replacement(file, "short\n");
  commit_replacement(file);
  EXPECT_EQ(dir.read("mounted.txt"), "short\n");
  ::umount(mounted.c_str());
  EXPECT_EQ(dir.read("outside.txt"), "short\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"input.sao", "mounted.txt", "outside.txt",
                                                   "tables.txt"}));
}

// Every signal whose default action ends the process ends the run with it, after removing the
// new file; SIGKILL cannot be caught, but the new file has no name while it is written (where
// the file system allows that, as here), so nothing of it stays either. Found by
// `saotables -o out.txt big.sao 2>&1 >/dev/null | head -c 10` (SIGPIPE), `kill -USR1`,
// `ulimit -t` (SIGXCPU) leaving `.out.txt.XXXXXX`.
TEST_F(IoFaultTest, SignalWhileWritingThePages) {
  for (int signal_number : {SIGKILL, SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGALRM, SIGUSR1,
                            SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGRTMIN}) {
    SCOPED_TRACE(signal_number);
    const ProgramRun ended = run(
        with_faults({{"SAOTABLES_FAULT_SIGNAL_AT", "30000:" + std::to_string(signal_number)}}));
    EXPECT_EQ(ended.status, 128 + signal_number);
    if (signal_number == SIGKILL && !unnamed_files_in(dir.str())) {
      const std::vector<std::string> left = dir.names();
      ASSERT_EQ(left.size(), 3u);
      EXPECT_EQ(left[0].rfind(".tables.txt.", 0), 0u);
      fs::remove(dir.path / left[0]);
    }
    expect_old_tables_kept();
  }
}

TEST_F(IoFaultTest, CtrlCDuringTheDialogueRemovesTheNewFile) {
  for (const char* output : {"tables.txt", "new.txt"}) {
    SCOPED_TRACE(output);
    testing::StartedProgram program;
    testing::start_piped(program, dir.str());
    testing::send_answers(program, std::string("input.sao\n") + output + "\n");
    // The new file is made when the output is opened; the program then asks for the station.
    for (int waited = 0;
         program.output.bytes().find("station name") == std::string::npos && waited < 1000;
         ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(program.output.bytes().find("station name"), std::string::npos);
    ::kill(program.pid, SIGINT);
    const ProgramRun result = testing::finish_program(program);
    EXPECT_EQ(result.status, 128 + SIGINT);
    expect_old_tables_kept();
  }
}

// Writes `bytes` into the FIFO from another thread, as a program at its other end would.
struct FifoWriter {
  std::thread thread;
  FifoWriter(const fs::path& fifo, std::function<void(int)> write_all) {
    thread = std::thread([fifo, write_all] {
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      if (fd < 0) return;
      write_all(fd);
      ::close(fd);
    });
  }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;
  ~FifoWriter() { thread.join(); }
};

void write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written <= 0) return;  // the reader has gone (SIGPIPE is ignored by these tests)
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

struct StreamTest : IoFaultTest {
  void SetUp() override {
    IoFaultTest::SetUp();
    ::signal(SIGPIPE, SIG_IGN);
  }
};

TEST_F(StreamTest, FifoAsInputAndAsOutput) {
  ASSERT_EQ(::mkfifo((dir.path / "input.fifo").c_str(), 0600), 0);
  const std::string input = dir.read("input.sao");
  {
    FifoWriter writer(dir.path / "input.fifo", [&](int fd) { write_fully(fd, input); });
    const ProgramRun result = run_piped(
        dir.str(), testing::small_month_answers("input.fifo", "tables.txt"));
    EXPECT_EQ(result.status, 0) << result.error;
  }
  EXPECT_EQ(dir.read("tables.txt"), expected_tables);

  ASSERT_EQ(::mkfifo((dir.path / "tables.fifo").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    const int fd = ::open((dir.path / "tables.fifo").c_str(), O_RDONLY);
    char block[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, block, sizeof block)) > 0) received.append(block, got);
    ::close(fd);
  });
  const ProgramRun result = run_piped(
      dir.str(), testing::small_month_answers("input.sao", "tables.fifo"));
  // Should the program have ended before the reader opened the FIFO, a writer opened here
  // lets the reader go (with nothing received) instead of waiting for ever.
  const int release = ::open((dir.path / "tables.fifo").c_str(), O_WRONLY | O_NONBLOCK);
  if (release >= 0) ::close(release);
  reader.join();
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(received, expected_tables);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"input.fifo", "input.sao", "tables.fifo",
                                                   "tables.txt"}));
}

TEST_F(IoFaultTest, NonBlockingStandardInputIsWaitedFor) {
  // Answers and input on descriptors left non-blocking: a read finds nothing yet (EAGAIN) and
  // must wait, not fail.
  for (const bool options : {false, true}) {
    SCOPED_TRACE(options ? "input on standard input" : "answers on standard input");
    testing::StartedProgram program;
    const std::vector<std::string> arguments{"-o", "tables.txt", "--station", "Small Station",
                                             "--system", "Test Sounder", "-"};
    testing::start_piped(program, dir.str(), options ? arguments : std::vector<std::string>{},
                         [] { ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    testing::send_answers(program, options ? dir.read("input.sao") : kAnswers);
    const ProgramRun result = testing::finish_program(program);
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(dir.read("tables.txt"), expected_tables);
    dir.write("tables.txt", kOld);
  }
}

TEST_F(StreamTest, StandardInputAsInput) {
  const ProgramRun result =
      run_piped(dir.str(), dir.read("input.sao"),
                {"-o", "tables.txt", "--station", "Small Station", "--system", "Test Sounder",
                 "--scaling", "1", "--editing", "1", "-"});
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(dir.read("tables.txt"), expected_tables);
}

TEST_F(StreamTest, OneLineOfAGigabyteStreamsInFixedMemory) {
  ASSERT_EQ(::mkfifo((dir.path / "huge.fifo").c_str(), 0600), 0);
  FifoWriter writer(dir.path / "huge.fifo", [](int fd) {
    const std::string block(std::size_t{1} << 20, ' ');  // blanks: an index of zeros, then more
    for (int i = 0; i < 1024; ++i) write_fully(fd, block);
    write_fully(fd, "\n");
  });
  const ProgramRun result = run_piped(
      dir.str(), testing::small_month_answers("huge.fifo", "tables.txt"));
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(count_pages(dir.read("tables.txt")), 14);  // an empty month
#if !defined(__SANITIZE_ADDRESS__)
  // The month store (5 MB, of which the values as the records give them are touched only for
  // soundings filed) and little more.
  EXPECT_LT(result.peak_memory_kib, 8 * 1024);
#endif
}

TEST_F(StreamTest, InputGrowingWhileReadEndsInTablesOrAReport) {
  const std::string input = dir.read("input.sao");
  dir.write("input.sao", input.substr(0, input.size() / 3));
  std::thread grower([&] {
    const int fd = ::open((dir.path / "input.sao").c_str(), O_WRONLY | O_APPEND);
    for (std::size_t at = input.size() / 3; at < input.size(); at += 997) {
      write_fully(fd, std::string_view(input).substr(at, 997));  // cuts records anywhere
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::close(fd);
  });
  const ProgramRun result = run_piped(dir.str(), kAnswers);
  grower.join();
  if (result.status == 0) {
    EXPECT_EQ(count_pages(dir.read("tables.txt")), 14);
  } else {
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.error.rfind("\r\nsaotables(input.sao", 0), 0u) << result.error;
    EXPECT_EQ(dir.read("tables.txt"), kOld);
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"input.sao", "tables.txt"}));
}

TEST_F(StreamTest, BinaryGarbageAndNulBytesEndInTablesOrAReport) {
  std::string garbage(1 << 16, '\0');
  std::uint32_t state = 12345;
  for (char& c : garbage) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  const std::string record = dir.read("input.sao").substr(0, 2000);
  std::string nul_in_field = record;
  nul_in_field[5] = '\0';
  const std::vector<std::pair<const char*, std::string>> cases{
      {"random bytes", garbage},
      {"NUL bytes", std::string(4096, '\0')},
      {"NUL lines", std::string(100, '\0') + "\n" + std::string(100, '\0') + "\n"},
      {"a NUL in an index field", nul_in_field},
      {"bytes 0xFF", std::string(3000, '\xff')},
      {"carriage returns only", std::string(5000, '\r')},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    dir.write("input.sao", bytes);
    const ProgramRun result = run_piped(dir.str(), kAnswers);
    if (result.status == 0) {
      EXPECT_EQ(count_pages(dir.read("tables.txt")), 14);
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.error.rfind("\r\nsaotables(input.sao", 0), 0u) << result.error;
      EXPECT_NE(result.error.find(": READ(input.sao)\r\n- "), std::string::npos) << result.error;
      EXPECT_EQ(dir.read("tables.txt"), kOld);
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"input.sao", "tables.txt"}));
    dir.write("tables.txt", kOld);
  }
}

// The reader of the tables goes away early: the run ends as `cat` does there, by SIGPIPE, or
// with the write error's report where SIGPIPE is ignored; it never waits for ever. Found by
// `saotables -q -o /dev/stdout month.sao | head -c 10` and a FIFO whose reader stops early,
// which hung once the pages passed what the pipe holds.
TEST_F(StreamTest, ReaderOfAPipeOrFifoThatGoesAwayEndsTheRun) {
  fs::copy_file(testing::kExampleMonth, dir.path / "month.sao");  // pages beyond 64 KiB
  ASSERT_EQ(::mkfifo((dir.path / "tables.fifo").c_str(), 0600), 0);
  struct Case {
    const char* output;
    bool sigpipe_ignored;
    int status;
    std::string error;
  };
  const std::vector<Case> cases{
      {"/dev/stdout", false, 128 + SIGPIPE, ""},
      {"/dev/stdout", true, 1, report("/dev/stdout", "F6423: WRITE(/dev/stdout)", "write error")},
      {"tables.fifo", false, 128 + SIGPIPE, ""},
      {"tables.fifo", true, 1, report("tables.fifo", "F6423: WRITE(tables.fifo)", "write error")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + (c.sigpipe_ignored ? ", SIGPIPE ignored" : ""));
    const bool fifo = std::string(c.output) == "tables.fifo";
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    testing::StartedProgram program;
    testing::start_piped(program, dir.str(), {"-q", "-o", c.output, "month.sao"}, [&] {
      ::signal(SIGPIPE, c.sigpipe_ignored ? SIG_IGN : SIG_DFL);
      if (!fifo) ::dup2(pipe_fds[1], 1);
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
    });
    ::close(pipe_fds[1]);
    const int reader = fifo ? ::open((dir.path / "tables.fifo").c_str(), O_RDONLY) : pipe_fds[0];
    if (fifo) ::close(pipe_fds[0]);
    char first[10];
    EXPECT_EQ(::read(reader, first, sizeof first), 10);
    ::close(reader);  // and goes away
    int waited = 0;
    for (; waited < 2000 && ::waitpid(program.pid, nullptr, WNOHANG | WNOWAIT) == 0; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (waited == 2000) {
      ADD_FAILURE() << "the run did not end within 10 s of the reader going away";
      ::kill(program.pid, SIGKILL);
    }
    const ProgramRun result = testing::finish_program(program);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.error, c.error);
  }
}

// The month's exports written beside the tables, as an options run writes them.
std::vector<std::string> export_arguments(const std::string& station, const std::string& output,
                                          const std::string& folder) {
  return {"-q", "--station", station, "-o", output, "--export", folder, "input.sao"};
}

// Each file of a folder with its bytes: what a run left there.
std::map<std::string, std::string> folder_files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = WorkDir::read_file(entry.path());
  }
  return files;
}

// A signal while the new tables and exports take the old ones' places leaves all of them old
// or all of them new, never a mix (a signal in the loop of renames used to). The signal comes
// just before the tables' rename, the 10th and the last.
TEST_F(IoFaultTest, SignalDuringTheCommitLeavesAllOldOrAllNew) {
  ASSERT_EQ(run_piped(dir.str(), "", export_arguments("OLD", "tables.txt", "exp")).status, 0);
  const std::map<std::string, std::string> old_files = folder_files(dir.path / "exp");
  const std::string old_tables = dir.read("tables.txt");
  ASSERT_EQ(old_files.size(), 34u);
  ASSERT_EQ(run_piped(dir.str(), "", export_arguments("NEW", "new.txt", "new")).status, 0);
  const std::map<std::string, std::string> new_files = folder_files(dir.path / "new");
  const std::string new_tables = dir.read("new.txt");
  for (const char* rename_number : {"1", "10", "19"}) {
    for (int signal_number : {SIGTERM, SIGINT, SIGUSR1}) {
      SCOPED_TRACE(std::string("rename ") + rename_number + ", signal " +
                   std::to_string(signal_number));
      const ProgramRun ended = run_piped(
          dir.str(), "", export_arguments("NEW", "tables.txt", "exp"),
          with_faults({{"SAOTABLES_FAULT_SIGNAL_AT_RENAME",
                        std::string(rename_number) + ":" + std::to_string(signal_number)}}));
      EXPECT_EQ(ended.status, 128 + signal_number);
      const std::map<std::string, std::string> files = folder_files(dir.path / "exp");
      const std::string tables = dir.read("tables.txt");
      EXPECT_TRUE((files == old_files && tables == old_tables) ||
                  (files == new_files && tables == new_tables));
      ASSERT_EQ(run_piped(dir.str(), "", export_arguments("OLD", "tables.txt", "exp")).status, 0);
    }
  }
}

// A signal, a write error or a full disk while the exports are written: the old tables and
// exports stay as they were, no new file is left, and the folders this run made for the
// exports go again (those that were there stay). Found by `--export x/y` on a full disk,
// which left x/ and x/y/, and by SIGTERM while the exports were written.
TEST_F(IoFaultTest, FailedExportLeavesNothingOfItsOwn) {
  ASSERT_EQ(run_piped(dir.str(), "", export_arguments("OLD", "tables.txt", "kept")).status, 0);
  const std::map<std::string, std::string> kept = folder_files(dir.path / "kept");
  const std::string old_tables = dir.read("tables.txt");
  long export_bytes = 0;
  for (const auto& [name, bytes] : kept) export_bytes += static_cast<long>(bytes.size());
  const std::string in_the_tables = std::to_string(export_bytes + 30000);
  struct Case {
    const char* what;
    Environment faults;
    std::string output;
    int status;
  };
  const std::vector<Case> cases{
      {"SIGTERM in the exports", {{"SAOTABLES_FAULT_SIGNAL_AT", "20000:15"}}, "tables.txt",
       128 + SIGTERM},
      {"SIGPIPE in the exports", {{"SAOTABLES_FAULT_SIGNAL_AT", "60000:13"}}, "tables.txt",
       128 + SIGPIPE},
      {"write error in the exports", {{"SAOTABLES_FAULT_WRITE_EIO", "20000"}}, "tables.txt", 1},
      {"write error in the tables", {{"SAOTABLES_FAULT_WRITE_EIO", in_the_tables}}, "tables.txt", 1},
      {"a full disk for the tables", {}, "/dev/full", 1},
  };
  for (const Case& c : cases) {
    for (const char* folder : {"x/y", "kept/x/y", "kept"}) {
      SCOPED_TRACE(std::string(c.what) + ", --export " + folder);
      const ProgramRun result = run_piped(dir.str(), "", export_arguments("NEW", c.output, folder),
                                          with_faults(c.faults));
      EXPECT_EQ(result.status, c.status) << result.error;
      EXPECT_EQ(dir.read("tables.txt"), old_tables);
      EXPECT_EQ(folder_files(dir.path / "kept"), kept);
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"input.sao", "kept", "tables.txt"}));
    }
  }
}

// The fewest open files the tables need are enough for the exports too: they are written one
// file at a time. Found by `ulimit -n 16; saotables --export e ...`, which failed with F6418
// after reading the whole month.
TEST_F(IoFaultTest, ExportsNeedNoMoreOpenFilesThanTheTables) {
  const auto with_open_files = [](rlim_t most) {
    return [most] {
      const struct rlimit limit {most, most};
      ::setrlimit(RLIMIT_NOFILE, &limit);
    };
  };
  rlim_t fewest = 4;
  while (fewest < 64 &&
         run_piped(dir.str(), "", {"-q", "-o", "tables.txt", "input.sao"},
                   with_open_files(fewest)).status != 0) {
    ++fewest;
  }
  ASSERT_LT(fewest, 64u);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime takes descriptors of its own while it checks a call (a pipe to
  // test memory): it gets two more here.
  fewest += 2;
#endif
  const ProgramRun result = run_piped(dir.str(), "", export_arguments("NEW", "tables.txt", "exp"),
                                      with_open_files(fewest));
  EXPECT_EQ(result.status, 0) << "with " << fewest << " open files: " << result.error;
  EXPECT_EQ(folder_files(dir.path / "exp").size(), 34u);
}

// Inputs of pathological shape before the month's records: each record of theirs (two index
// lines of zeros or blanks, a record that announces no group) is counted as a sounding with an
// unusable time stamp, and the month's tables stay those of its records, whether the file is
// read record by record or in chunks (a file of 4 MB or more, on more than one cpu). Found
// by 1 GB of blank lines and 20 MB of lone LFs, which read at a few MB/s (their speed is
// measured in `make bench`).
TEST_F(IoFaultTest, PathologicalShapesGiveTheTablesOfTheirRecords) {
  const std::string month = dir.read("input.sao");
  const std::string zeros = std::string(117, '0') + "  3";
  struct Case {
    const char* what;
    std::string shape;
    long records;  // of the shape
  };
  const std::vector<Case> cases{
      {"lone LFs", std::string(6'000'000, '\n'), 3'000'000},
      {"CR LF lines", [] {
         std::string lines;
         for (int i = 0; i < 2'000'000; ++i) lines += "\r\n";
         return lines;
       }(), 1'000'000},
      {"blank lines", [] {
         std::string lines;
         for (int i = 0; i < 60'000; ++i) lines += std::string(79, ' ') + "\n";
         return lines;
       }(), 30'000},
      {"two-line records", [&] {
         std::string lines;
         for (int i = 0; i < 30'000; ++i) lines += std::string(120, '0') + "\n" + zeros + "\n";
         return lines;
       }(), 30'000},
      {"lone CRs, then a line end", std::string(5'000'000, '\r') + "\n\n", 1},
  };
  const auto unusable_of = [](const std::string& json) {
    const std::string key = "\"unusable_time_stamps\":";
    const std::size_t at = json.find(key);
    return at == std::string::npos ? -1L : std::stol(json.substr(at + key.size()));
  };
  const std::vector<std::string> arguments{"-q", "--station", "Small Station", "--system",
                                           "Test Sounder", "--scaling", "1", "--editing", "1",
                                           "-o", "tables.txt", "--export", "e", "shaped.sao"};
  ASSERT_EQ(run_piped(dir.str(), "", {"-q", "-o", "plain.txt", "--export", "plain", "input.sao"})
                .status, 0);
  const long month_unusable = unusable_of(dir.read("plain/month.json"));
  for (const Case& c : cases) {
    for (const bool chunked : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (chunked ? ", on every cpu" : ", on one cpu"));
      dir.write("shaped.sao", c.shape + month);
      const ProgramRun result = run_piped(dir.str(), "", arguments, [chunked] {
        if (chunked) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(0, &one);
        ::sched_setaffinity(0, sizeof one, &one);
      });
      EXPECT_EQ(result.status, 0) << result.error;
      EXPECT_TRUE(dir.read("tables.txt") == expected_tables);
      EXPECT_EQ(unusable_of(dir.read("e/month.json")), c.records + month_unusable);
    }
  }
  // Without a line end at all: one line, no record, so no sounding: the run says so, and
  // leaves the outputs as they were.
  dir.write("shaped.sao", std::string(5'000'000, ' '));
  const ProgramRun result = run_piped(dir.str(), "", arguments);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.error.find("no sounding with a usable time stamp"), std::string::npos)
      << result.error;
  EXPECT_TRUE(dir.read("tables.txt") == expected_tables);
}

}  // namespace
}  // namespace saotables
