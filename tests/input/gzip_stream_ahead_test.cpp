// A large compressed file inflated ahead on a thread of its own gives what the same file
// inflated in turn gives (the run on a single cpu): the same bytes and, for damaged, cut-off
// and extended data, the same error at the same line.
#include "input/gzip_stream_ahead.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/run_error.hpp"
#include "input/input_source.hpp"
#include "support/gzip_bytes.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

// Lines of random digits: text that compresses to a few MB, enough for the thread.
std::string random_lines(int lines) {
  std::mt19937 random(20270103);
  std::string text;
  for (int i = 0; i < lines; ++i) {
    for (int j = 0; j < 79; ++j) text += static_cast<char>('0' + random() % 10);
    text += '\n';
  }
  return text;
}

// All that a source reading the file gives: its bytes, then the error that ended them.
struct Reading {
  std::string bytes;
  std::optional<int> error;
  std::string location;
  bool operator==(const Reading&) const = default;
};

// The calling thread held to its first cpu while it reads (one cpu: no thread ahead).
struct OneCpu {
  cpu_set_t before{};
  OneCpu() {
    ::sched_getaffinity(0, sizeof before, &before);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &before)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    ::sched_setaffinity(0, sizeof one, &one);
  }
  ~OneCpu() { ::sched_setaffinity(0, sizeof before, &before); }
};

Reading read_whole(const std::filesystem::path& path, InputSource& source) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  restart_file_source(source, fd, "DATA.GZ", static_cast<long long>(std::filesystem::file_size(path)),
                      {});
  Reading reading;
  try {
    for (std::string_view bytes = take_bytes(source); !bytes.empty(); bytes = take_bytes(source)) {
      reading.bytes += bytes;
    }
  } catch (const RunError& error) {
    reading.error = error.number;
    reading.location = error.location;
  }
  ::close(fd);
  return reading;
}

TEST(GzipAhead, ReadsAsTheFileInflatedInTurn) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "a single cpu: no thread ahead";
  const std::string text = random_lines(60000);
  const std::string packed = testing::gzip_bytes(text);
  ASSERT_GT(static_cast<long long>(packed.size()), 2 * kLeastGzipAheadBytes);
  const auto flipped = [&](std::size_t at) {
    std::string bytes = packed;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    return bytes;
  };
  const std::size_t n = packed.size();
  const std::vector<std::pair<const char*, std::string>> files{
      {"whole", packed},
      {"cut off in the middle", packed.substr(0, n / 2)},
      {"cut off in the trailer", packed.substr(0, n - 3)},
      {"damaged early", flipped(kGzipInputBuffer + 1000)},
      {"damaged late", flipped(n - 5000)},
      {"a wrong check", flipped(n - 6)},
      {"garbage after the member", packed + "garbage\n"},
      {"a second member", packed + testing::gzip_bytes("second\n")},
      {"a second member cut off", packed + packed.substr(0, n / 3)},
  };
  testing::WorkDir dir;
  InputSource source = make_file_source(-1, "DATA.GZ");
  for (const auto& [label, bytes] : files) {
    SCOPED_TRACE(label);
    dir.write("data.gz", bytes);
    const Reading ahead = read_whole(dir.path / "data.gz", source);
    Reading in_turn;
    {
      const OneCpu one;
      in_turn = read_whole(dir.path / "data.gz", source);
    }
    EXPECT_EQ(ahead.error, in_turn.error);
    EXPECT_EQ(ahead.location, in_turn.location);
    EXPECT_EQ(ahead.bytes.size(), in_turn.bytes.size());
    EXPECT_TRUE(ahead == in_turn);
  }
  dir.write("data.gz", packed);
  const Reading whole = read_whole(dir.path / "data.gz", source);
  EXPECT_EQ(whole.bytes, text);
  EXPECT_FALSE(whole.error);
}

// A file left before its end (the next file started) stops the thread at once: the source
// reads the next file as it is.
TEST(GzipAhead, AFileLeftEarlyStopsTheThread) {
  const std::string text = random_lines(60000);
  testing::WorkDir dir;
  dir.write("first.gz", testing::gzip_bytes(text));
  dir.write("second.gz", testing::gzip_bytes("second file\n"));
  InputSource source = make_file_source(-1, "DATA.GZ");
  for (int i = 0; i < 3; ++i) {
    const int fd = ::open((dir.path / "first.gz").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    restart_file_source(source, fd, "first.gz",
                        static_cast<long long>(std::filesystem::file_size(dir.path / "first.gz")),
                        {});
    EXPECT_EQ(take_bytes(source).substr(0, 80), text.substr(0, 80));
    ::close(fd);  // closed while the thread may still read: it reads a descriptor of its own
    EXPECT_EQ(read_whole(dir.path / "second.gz", source).bytes, "second file\n");
  }
}

}  // namespace
}  // namespace saotables
