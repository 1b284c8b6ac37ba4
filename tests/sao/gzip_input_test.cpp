// Compressed input: a file that begins with the gzip magic is inflated as it is read, whatever
// its name, through the same buffer; members one after the other read as one stream; damaged
// and cut-off data are errors naming the file and the line reached, never a short input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/run_error.hpp"
#include "input/input_source.hpp"
#include "sao/formatted_read.hpp"
#include "support/gzip_bytes.hpp"
#include "support/run_error_of.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::gzip_bytes;

// Lines "  0", "  1", ... (LF), n of them: every value shows where it was read.
std::string numbered_lines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    const std::string number = std::to_string(i % 1000);
    text += std::string(3 - number.size(), ' ') + number + std::string(57, 'x') + "\n";
  }
  return text;
}

// Reads I3 values, one a line, until the end: the values in order.
std::vector<int> read_values(InputSource& source) {
  std::vector<int> values;
  const InputFormat format = parse_input_format("I3");
  for (;;) {
    std::int16_t value = 0;
    if (read_formatted(source, format, std::span(&value, 1), 1) == ReadResult::end_of_file) {
      return values;
    }
    values.push_back(value);
  }
}

// Reads every line as text until the end: damaged data that inflate to other bytes pass here,
// so that only the gzip check can stop the reading.
long read_all_lines(InputSource& source) {
  const InputFormat format = parse_input_format("A60");
  std::string line(60, ' ');
  long lines = 0;
  while (read_formatted(source, format, std::span(line.data(), line.size()), 60, 1) ==
         ReadResult::complete) {
    ++lines;
  }
  return lines;
}

std::vector<int> expected_values(int n) {
  std::vector<int> values;
  for (int i = 0; i < n; ++i) values.push_back(i % 1000);
  return values;
}

struct GzipInput : ::testing::Test {
  testing::WorkDir dir;
  // A source over the file `name` holding `bytes`; the small buffer makes the inflated lines
  // cross its end again and again.
  InputSource open(const std::string& name, const std::string& bytes,
                   std::size_t capacity = kSmallestInputBuffer) {
    dir.write(name, bytes);
    const int fd = ::open((dir.path / name).c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    fds.push_back(fd);
    return make_file_source(fd, name, SourceKind::data, capacity);
  }
  std::vector<int> fds;
  ~GzipInput() override {
    for (const int fd : fds) ::close(fd);
  }
};

TEST_F(GzipInput, CompressedFilesReadAsTheirText) {
  const std::string text = numbered_lines(20000);  // 1.2 MB of text
  struct Case {
    const char* what;
    std::string name;
    std::string bytes;
    std::size_t capacity;
    int lines;
  };
  const std::string half = text.substr(0, 600000);
  const std::vector<Case> cases{
      {"one member, small buffer", "a.sao.gz", gzip_bytes(text), kSmallestInputBuffer, 20000},
      {"one member, default buffer", "b.sao.gz", gzip_bytes(text), kDefaultInputBuffer, 20000},
      {"gzip data under a plain name", "c.SAO", gzip_bytes(text), kSmallestInputBuffer, 20000},
      {"members one after the other", "d.gz",
       gzip_bytes(half) + gzip_bytes("") + gzip_bytes(text.substr(600000)), kSmallestInputBuffer,
       20000},
      {"an empty member", "e.gz", gzip_bytes(""), kSmallestInputBuffer, 0},
      {"a plain file named .gz", "f.sao.gz", text, kSmallestInputBuffer, 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputSource source = open(c.name, c.bytes, c.capacity);
    EXPECT_EQ(read_values(source), expected_values(c.lines));
    EXPECT_EQ(source.line_number(), c.lines);
  }
}

TEST_F(GzipInput, DamagedOrCutOffDataAreErrorsNamingTheFile) {
  const std::string text = numbered_lines(20000);
  const std::string good = gzip_bytes(text);
  std::string flipped = good;
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
  std::string bad_check = good;
  bad_check[good.size() - 6] = static_cast<char>(bad_check[good.size() - 6] ^ 1);  // the CRC
  struct Case {
    const char* what;
    std::string bytes;
    int number;
  };
  const std::vector<Case> cases{
      {"bits changed in the middle", flipped, 6520},
      {"check value wrong", bad_check, 6520},
      {"bytes after the member", good + "trailing text\n", 6520},
      {"zeros after the member", good + std::string(512, '\0'), 6520},
      {"cut in the middle", good.substr(0, good.size() / 2), 6521},
      {"cut before the check value", good.substr(0, good.size() - 4), 6521},
      {"the magic alone", good.substr(0, 2), 6521},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputSource source = open("month.sao.gz", c.bytes);
    const std::optional<RunError> error =
        testing::run_error_of([&] { read_all_lines(source); });
    ASSERT_TRUE(error.has_value()) << "no error: read as a short input";
    EXPECT_EQ(error->number, c.number);
    EXPECT_EQ(error->operation, "READ");
    EXPECT_EQ(error->file, "month.sao.gz");
    EXPECT_EQ(error->location, "month.sao.gz line " + std::to_string(source.line_number() + 1));
    EXPECT_EQ(error->message, error_text(c.number));
    EXPECT_FALSE(error->message.empty());
  }
}

TEST_F(GzipInput, PipeDeliveringOneByteAtATime) {
  const std::string text = numbered_lines(300);
  const std::string bytes = gzip_bytes(text) + gzip_bytes(text);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread writer([&] {
    for (const char c : bytes) {
      if (::write(ends[1], &c, 1) != 1) break;
    }
    ::close(ends[1]);
  });
  InputSource source = make_file_source(ends[0], "PIPE");
  std::vector<int> expected = expected_values(300);
  expected.insert(expected.end(), expected.begin(), expected.end());
  EXPECT_EQ(read_values(source), expected);
  writer.join();
  ::close(ends[0]);
}

TEST_F(GzipInput, OneSourceReadsPlainAndCompressedFilesInTurn) {
  const std::string text = numbered_lines(50);
  InputSource source = open("1.sao.gz", gzip_bytes(text));
  EXPECT_EQ(read_values(source), expected_values(50));
  const std::vector<std::pair<std::string, std::string>> next{
      {"2.sao", text}, {"3.sao.gz", gzip_bytes(text)}, {"4.sao", ""}, {"5.sao", text}};
  for (const auto& [name, bytes] : next) {
    SCOPED_TRACE(name);
    dir.write(name, bytes);
    const int fd = ::open((dir.path / name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    fds.push_back(fd);
    restart_file_source(source, fd, name, static_cast<long long>(bytes.size()));
    EXPECT_EQ(source.name(), name);
    EXPECT_EQ(read_values(source), expected_values(bytes.empty() ? 0 : 50));
    EXPECT_EQ(source.line_number(), bytes.empty() ? 0 : 50);
  }
}

}  // namespace
}  // namespace saotables
