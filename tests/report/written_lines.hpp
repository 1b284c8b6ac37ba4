// An output file in a temporary file, read back as its records.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/output_file.hpp"
#include "support/captured_fd.hpp"

namespace saotables::testing {

struct WrittenFile {
  CapturedFd captured;
  OutputFile file = make_output_file(captured.fd(), "pages.txt", OutputDevice::file, nullptr);

  std::string bytes() {
    flush_output_file(file);
    return captured.bytes();
  }
  // The records without their CR LF; every record must end in CR LF.
  std::vector<std::string> lines() {
    const std::string all = bytes();
    std::vector<std::string> records;
    std::size_t start = 0;
    while (start < all.size()) {
      const std::size_t end = all.find("\r\n", start);
      if (end == std::string::npos) {
        ADD_FAILURE() << "the file does not end with CR LF";
        break;
      }
      records.push_back(all.substr(start, end - start));
      start = end + 2;
    }
    return records;
  }
};

// n copies of a text.
inline std::string repeated(const std::string& text, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += text;
  return all;
}

}  // namespace saotables::testing
