// A file descriptor whose bytes a test can read back: a temporary file.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace saotables::testing {

struct CapturedFd {
  std::FILE* file = std::tmpfile();
  CapturedFd() = default;
  CapturedFd(const CapturedFd&) = delete;
  CapturedFd& operator=(const CapturedFd&) = delete;
  ~CapturedFd() { std::fclose(file); }
  int fd() const { return fileno(file); }
  std::string bytes() const {
    std::string text;
    char block[4096];
    ssize_t got = 0;
    off_t offset = 0;
    while ((got = ::pread(fd(), block, sizeof block, offset)) > 0) {
      text.append(block, static_cast<std::size_t>(got));
      offset += got;
    }
    return text;
  }
};

}  // namespace saotables::testing
