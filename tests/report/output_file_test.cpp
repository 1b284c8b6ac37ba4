/*
 * Checks which names stand for devices and how records reach a regular file, a pipe, a console or
 * nowhere. An output file is made over an already open descriptor, or over -1 when the device
 * needs none; records are then written and flushed, and the bytes that arrived are compared.
 * Records to a file are buffered, so most tests flush before they look, and write failures may
 * surface at the flush. The tests that open a descriptor close it themselves.
 */
#include "report/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_error_of.hpp"
#include "support/captured_fd.hpp"

namespace saotables {
namespace {

using testing::CapturedFd;
using testing::expect_write_error;

// Case does not matter, and a single extension is ignored: "Con.txt" is the console. A second dot
// makes it a plain file, as in "uSeR.a.b", and so does a directory in front. The name must match
// whole, so "co" and "CON1" are files, and PRN, AUX, COM1 and LPT1 get no special treatment.
TEST(DeviceOfName, NamesThatAreDevices) {
  const struct {
    const char* name;
    OutputDevice device;
  } cases[] = {
      {"CON", OutputDevice::console},       {"con", OutputDevice::console},
      {"Con.txt", OutputDevice::console},   {"con.", OutputDevice::console},
      {"user", OutputDevice::console},      {"LINE.dat", OutputDevice::console},
      {"uSeR.a.b", OutputDevice::file},     {"err", OutputDevice::error_console},
      {"Err.lst", OutputDevice::error_console},
      {"NUL", OutputDevice::null},          {"nul.tables", OutputDevice::null},
      {"PRN", OutputDevice::file},          {"com1", OutputDevice::file},
      {"LPT1.out", OutputDevice::file},     {"aux", OutputDevice::file},
      {"console", OutputDevice::file},      {"co", OutputDevice::file},
      {"CON1", OutputDevice::file},         {"a.con", OutputDevice::file},
      {".con", OutputDevice::file},         {"dir/con", OutputDevice::file},
      {"tables.txt", OutputDevice::file},   {"", OutputDevice::file},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(device_of_name(c.name), c.device);
  }
}

// A file in a fresh directory, removed with it.
struct OutputFileTest : ::testing::Test {
  std::string directory;
  std::string path;
  void SetUp() override {
    // A writable array and not a pointer to a literal, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/saotables-output-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory = pattern;
    path = directory + "/tables.txt";
  }
  // The file goes first, since rmdir removes only an empty directory. A test that left no file
  // just makes the unlink fail, which is ignored.
  void TearDown() override {
    ::unlink(path.c_str());
    ::rmdir(directory.c_str());
  }
  void put(const std::string& content) { std::ofstream(path, std::ios::binary) << content; }
  std::string content() const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  int open_file(int flags) const { return ::open(path.c_str(), flags | O_CLOEXEC); }
};

TEST_F(OutputFileTest, OldContentStaysUntilTheFirstRecord) {
  put("old content, longer than the new one\r\n");
  const int fd = open_file(O_RDWR);
  OutputFile file = make_output_file(fd, path, OutputDevice::file, nullptr);
  flush_output_file(file);
  EXPECT_EQ(content(), "old content, longer than the new one\r\n");
  write_file_record(file, "\fnew");
  EXPECT_EQ(content(), "");  // discarded with the first record, which is still buffered
  write_file_record(file, "");
  flush_output_file(file);
  // A record after a flush is appended; the old content is discarded once, not at each flush.
  write_file_record(file, "last");
  flush_output_file(file);
  EXPECT_EQ(content(), "\fnew\r\n\r\nlast\r\n");
  ::close(fd);
}

TEST_F(OutputFileTest, NoRecordLeavesTheFileAsItWas) {
  put("kept\r\n");
  const int fd = open_file(O_RDWR);
  OutputFile file = make_output_file(fd, path, OutputDevice::file, nullptr);
  flush_output_file(file);
  ::close(fd);
  EXPECT_EQ(content(), "kept\r\n");
}

TEST_F(OutputFileTest, RecordsBeyondTheBufferKeepTheirOrder) {
  const int fd = open_file(O_RDWR | O_CREAT);
  OutputFile file = make_output_file(fd, path, OutputDevice::file, nullptr);
  std::string expected;
  for (int i = 0; i < 1200; ++i) {
    // The letter changes from record to record, so a swap of neighbours would show in the
    // comparison.
    const std::string record(125, static_cast<char>('a' + i % 26));
    write_file_record(file, record);
    expected += record + "\r\n";
  }
  // Longer than the whole buffer whatever its size, so it can't be held in one piece. It must
  // still come after the records already waiting and before "after".
  const std::string huge(kOutputBuffer + 10, 'h');
  write_file_record(file, huge);
  write_file_record(file, "after");
  expected += huge + "\r\nafter\r\n";
  flush_output_file(file);
  ::close(fd);
  EXPECT_EQ(content(), expected);
}

TEST_F(OutputFileTest, FileOpenedForReadingOnlyIsReadOnly) {
  put("old\r\n");
  const int fd = open_file(O_RDONLY);
  OutputFile file = make_output_file(fd, path, OutputDevice::file, nullptr);
  // For a regular file the error comes with the record itself, the point where old content would
  // be discarded, and that content survives.
  expect_write_error([&] { write_file_record(file, " line"); }, 6421, path);
  ::close(fd);
  EXPECT_EQ(content(), "old\r\n");
}

TEST(OutputFileFailures, DeviceOpenedForReadingOnly) {
  const int fd = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  OutputFile file = make_output_file(fd, "/dev/null", OutputDevice::file, nullptr);
  // Unlike the read-only regular file, the device takes the record into the buffer, and the error
  // comes only at the flush.
  write_file_record(file, " line");
  expect_write_error([&] { flush_output_file(file); }, 6421, "/dev/null");
  ::close(fd);
}

// Writes to /dev/full fail for lack of space, which is reported as 6422. The second flush must not
// throw, so the failed bytes can't stay in the buffer.
TEST(OutputFileFailures, FullDeviceHasNoSpaceLeft) {
  const int fd = ::open("/dev/full", O_RDWR);
  if (fd < 0) GTEST_SKIP() << "/dev/full is not available";
  OutputFile file = make_output_file(fd, "/dev/full", OutputDevice::file, nullptr);
  write_file_record(file, " line");
  expect_write_error([&] { flush_output_file(file); }, 6422, "/dev/full");
  flush_output_file(file);  // what failed is not tried again
  ::close(fd);
}

TEST(OutputFileDevices, PipeIsWrittenAsItIs) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  OutputFile file = make_output_file(pipe_fds[1], "pipe", OutputDevice::file, nullptr);
  write_file_record(file, "one");
  flush_output_file(file);
  char bytes[16] = {};
  // Three characters and the line end make 5 bytes. The array starts zeroed, so the text read is
  // terminated for the string below.
  EXPECT_EQ(::read(pipe_fds[0], bytes, sizeof bytes), 5);
  EXPECT_EQ(std::string(bytes), "one\r\n");
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

TEST(OutputFileDevices, ConsoleDeviceSharesTheRunsConsole) {
  CapturedFd captured;
  Console console{captured.fd(), "CON"};
  // Leaves its line end owed on the console. The file's first record goes through the same Console
  // and supplies it, so the header starts on a new line.
  write_console_record(console, " Enter ionosonde system name, A30");
  OutputFile file = make_output_file(-1, "con.txt", OutputDevice::console, &console);
  write_file_record(file, "\f     header");
  write_file_record(file, " 1 value");
  flush_output_file(file);
  console_end_run(console);
  EXPECT_EQ(captured.bytes(),
            "Enter ionosonde system name, A30\r\n     header\r\n1 value\r\n");
}

TEST(OutputFileDevices, ErrorDeviceHasAConsoleOfItsOwn) {
  CapturedFd captured;
  const int saved = ::dup(2);
  ASSERT_GE(saved, 0);
  ::dup2(captured.fd(), 2);
  // A decoy that must stay unused: its descriptor is -1, and the last check shows that no record
  // went through it.
  Console console{-1, "CON"};
  OutputFile file = make_output_file(-1, "err", OutputDevice::error_console, &console);
  write_file_record(file, "\fheader");
  write_file_record(file, "0two");
  // The flush also ends the last line here, as no console_end_run follows for this device.
  flush_output_file(file);
  ::dup2(saved, 2);
  ::close(saved);
  EXPECT_EQ(captured.bytes(), "header\r\n\r\ntwo\r\n");
  EXPECT_FALSE(console.line_end_owed);
}

TEST(OutputFileDevices, NullDeviceDiscardsTheRecords) {
  OutputFile file = make_output_file(-1, "NUL", OutputDevice::null, nullptr);
  write_file_record(file, "anything");
  flush_output_file(file);
  EXPECT_EQ(file.fd, -1);
}

}  // namespace
}  // namespace saotables
