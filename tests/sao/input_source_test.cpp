// The buffered source: files and pipes read in blocks, lines longer than the buffer, lines
// split between two reads, look-ahead without consuming, and a file that cannot be read.
#include "input/input_source.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/run_error.hpp"
#include "sao/formatted_read.hpp"
#include "support/run_error_of.hpp"

namespace saotables {
namespace {

// A file with the given bytes, removed at the end of the test; `fd` is open for reading.
struct TempFile {
  std::string path;
  int fd = -1;
  explicit TempFile(const std::string& bytes) {
    char name[] = "/tmp/saotables-input-XXXXXX";
    const int out = ::mkstemp(name);
    path = name;
    EXPECT_GE(out, 0);
    EXPECT_EQ(::write(out, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(out);
    fd = ::open(name, O_RDONLY);
  }
  ~TempFile() {
    ::close(fd);
    ::unlink(path.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
};

std::int16_t next_integer(InputSource& source, const char* format = "40I3") {
  std::int16_t value = -1;
  EXPECT_EQ(read_formatted(source, parse_input_format(format), std::span(&value, 1), 1),
            ReadResult::complete);
  return value;
}

ReadResult read_integers(InputSource& source, std::vector<std::int16_t>& items) {
  return read_formatted(source, parse_input_format("40I3"), std::span(items),
                        static_cast<int>(items.size()));
}

TEST(InputSource, LinesLongerThanTheBufferAreStreamedThrough) {
  const std::string text = "  1  2" + std::string(5000, 'x') + "\n  3\r\n  4" +
                           std::string(3000, ' ') + "junk beyond the fields";
  TempFile file(text);
  InputSource source = make_file_source(file.fd, "LONG.SAO", SourceKind::data, 100);
  EXPECT_EQ(source.capacity(), kSmallestInputBuffer);
  std::vector<std::int16_t> two(2);
  EXPECT_EQ(read_integers(source, two), ReadResult::complete);
  EXPECT_EQ(two, (std::vector<std::int16_t>{1, 2}));
  EXPECT_EQ(next_integer(source), 3);
  EXPECT_EQ(next_integer(source), 4);  // a last line without LF
  EXPECT_EQ(source.line_number(), 3);
  EXPECT_EQ(read_integers(source, two), ReadResult::end_of_file);
}

TEST(InputSource, LinesSplitBetweenTwoReadsOfTheFile) {
  // 40I3 lines of 122 bytes: the 1024-byte buffer ends inside a line again and again.
  std::string text;
  for (int line = 0; line < 3000; ++line) {
    for (int i = 0; i < 40; ++i) {
      char field[8];
      std::snprintf(field, sizeof field, "%3d", (line * 40 + i) % 1000);
      text += field;
    }
    text += "\r\n";
  }
  TempFile file(text);
  InputSource source = make_file_source(file.fd, "F", SourceKind::data, kSmallestInputBuffer);
  std::vector<std::int16_t> items(120);  // three lines a read step
  for (int step = 0; step < 1000; ++step) {
    ASSERT_EQ(read_integers(source, items), ReadResult::complete);
    for (int i = 0; i < 120; ++i) {
      ASSERT_EQ(items[static_cast<std::size_t>(i)], (step * 120 + i) % 1000) << step << " " << i;
    }
  }
  EXPECT_EQ(source.line_number(), 3000);
  EXPECT_EQ(read_integers(source, items), ReadResult::end_of_file);
}

TEST(InputSource, PipeDeliveringFewBytesAtATime) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::string text;
  for (int i = 0; i < 500; ++i) text += std::to_string(i % 300) + "\n";
  std::thread writer([&] {
    for (std::size_t at = 0; at < text.size(); at += 7) {
      const std::size_t size = std::min<std::size_t>(7, text.size() - at);
      if (::write(ends[1], text.data() + at, size) != static_cast<ssize_t>(size)) break;
    }
    ::close(ends[1]);
  });
  InputSource source = make_file_source(ends[0], "PIPE");
  int wrong = 0;
  for (int i = 0; i < 500; ++i) wrong += next_integer(source) != i % 300 ? 1 : 0;
  std::vector<std::int16_t> one(1);
  EXPECT_EQ(read_integers(source, one), ReadResult::end_of_file);
  writer.join();
  ::close(ends[0]);
  EXPECT_EQ(wrong, 0);
}

TEST(InputSource, FileThatCannotBeReadIsErrorF6500) {
  const int fd = ::open("/tmp", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  InputSource source = make_file_source(fd, "/tmp");
  const std::optional<RunError> error = saotables::testing::run_error_of([&] {
    next_integer(source);
  });
  ASSERT_TRUE(error.has_value()) << "no error";
  EXPECT_EQ(error->number, 6500);
  EXPECT_EQ(error->operation, "READ");
  EXPECT_EQ(error->file, "/tmp");
  ::close(fd);
}

TEST(PeekLine, LooksAheadWithoutConsuming) {
  InputSource source = make_memory_source("  1\r\nbb\n\ncccccccc", "F");
  bool found = false;
  EXPECT_EQ(peek_line(source, 0, 6, &found), "  1");
  EXPECT_TRUE(found);
  EXPECT_EQ(peek_line(source, 1, 6, &found), "bb");
  EXPECT_EQ(peek_line(source, 2, 6, &found), "");
  EXPECT_TRUE(found);
  EXPECT_EQ(peek_line(source, 3, 6, &found), "cccccc");
  EXPECT_EQ(peek_line(source, 4, 6, &found), "");
  EXPECT_FALSE(found);
  EXPECT_EQ(next_integer(source), 1);
  EXPECT_EQ(peek_line(source, 0, 6, &found), "bb");
}

TEST(PeekLine, WithinTheBufferOfAFileSource) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%3d%96s\n", i, "");  // 100 bytes a line
    text += line;
  }
  TempFile file(text);
  InputSource source = make_file_source(file.fd, "F", SourceKind::data, kSmallestInputBuffer);
  bool found = false;
  EXPECT_EQ(next_integer(source), 0);
  EXPECT_EQ(peek_line(source, 3, 3, &found), "  4");
  EXPECT_EQ(peek_line(source, 10, 3, &found), " 11");  // held in part: its first bytes are in
  EXPECT_TRUE(found);
  EXPECT_EQ(peek_line(source, 11, 3, &found), "");  // beyond what the buffer holds
  EXPECT_FALSE(found);
  for (int i = 1; i <= 30; ++i) ASSERT_EQ(next_integer(source), i);
  EXPECT_EQ(peek_line(source, 8, 3, &found), " 39");
  EXPECT_EQ(peek_line(source, 9, 3, &found), "");
  EXPECT_FALSE(found);  // the data ends before that line
  EXPECT_EQ(next_integer(source), 31);
}

// A line to pass over: it begins with 'a' (see LineScan).
const char* scan_a_line(const char* start, const char* end) {
  if (start == end) return end;
  if (*start != 'a') return nullptr;
  const void* lf = std::memchr(start, '\n', static_cast<std::size_t>(end - start));
  return lf != nullptr ? static_cast<const char*>(lf) : end;
}

// The rest of the source, line by line, as read steps see it.
std::string rest_of(InputSource& source) {
  std::string rest;
  InputLine line;
  while (begin_line(source, line)) {
    rest.append(line.start, line.end).append("|");
    finish_line(source, line);
  }
  return rest;
}

// Whole groups of accepted lines are passed over and counted, in memory and through the
// smallest buffer (groups split between refills); a group cut by a line that is not accepted,
// or whose last line is the data's last without its LF, stays unread.
TEST(PassLineGroups, PassesWholeGroupsOfAcceptedLines) {
  std::string many;
  for (int i = 0; i < 3001; ++i) many += i % 7 == 0 ? "a\n" : "aaaa\r\n";
  struct Case {
    std::string bytes;
    int group;
    std::size_t groups;
    long line_number;
    std::string rest;
  };
  const std::vector<Case> cases{
      {"a1\na2\na3\na4\nb\n", 2, 2, 4, "b|"},
      {"a1\na2\na3\nb\na4\n", 2, 1, 2, "a3|b|a4|"},  // b cuts the second group
      {"a1\na2\na3\na4", 2, 1, 2, "a3|a4|"},         // the last line has no LF
      {"a1\na2\n", 3, 0, 0, "a1|a2|"},
      {"b\na\n", 1, 0, 0, "b|a|"},
      {"", 2, 0, 0, ""},
      {many + "b\n", 1, 3001, 3001, "b|"},
      {many + "b\n", 2, 1500, 3000, "aaaa\r|b|"},
  };
  for (const Case& c : cases) {
    for (const bool through_a_file : {false, true}) {
      SCOPED_TRACE(c.bytes.substr(0, 20) + (through_a_file ? " (a file)" : ""));
      std::optional<TempFile> file;
      if (through_a_file) file.emplace(c.bytes);
      InputSource source =
          through_a_file ? make_file_source(file->fd, "F", SourceKind::data, kSmallestInputBuffer)
                         : make_memory_source(c.bytes, "F");
      EXPECT_EQ(pass_line_groups(source, c.group, scan_a_line), c.groups);
      EXPECT_EQ(source.line_number(), c.line_number);
      EXPECT_EQ(rest_of(source), c.rest);
    }
  }
  InputSource console = make_memory_source("a\na\n", "CON", SourceKind::console);
  EXPECT_EQ(pass_line_groups(console, 1, scan_a_line), 0u);
}

}  // namespace
}  // namespace saotables
