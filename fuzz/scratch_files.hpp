// Files the fuzz targets read their bytes from: anonymous memory files, reached by a name
// that the program can open like any other.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace saotables::fuzz {

// A memory file holding the bytes, its offset at 0; closed with the object.
struct MemoryFile {
  int fd = -1;
  explicit MemoryFile(std::string_view bytes) {
    fd = ::memfd_create("saotables-fuzz", MFD_CLOEXEC);
    if (fd < 0) throw std::runtime_error("memfd_create failed");
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (written <= 0) throw std::runtime_error("writing the memory file failed");
      done += static_cast<std::size_t>(written);
    }
    ::lseek(fd, 0, SEEK_SET);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile() { ::close(fd); }
  // A name that opens the same bytes from their start.
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd); }
};

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace saotables::fuzz
