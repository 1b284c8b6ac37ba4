#include "core/checked_write.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "core/run_error.hpp"

namespace saotables {

void write_all_bytes(int fd, std::string_view bytes, std::string_view name) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor left non-blocking by whoever started us: wait until it takes more.
      struct pollfd ready {fd, POLLOUT, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    // write(2) taking nothing of a non-empty buffer is a failure too, or this would spin.
    const int number = written < 0 ? write_error_number(errno) : kErrorWrite;
    throw make_error(number, "WRITE", name, name);
  }
}

bool wrote_all_bytes(int fd, std::string_view bytes) {
  try {
    write_all_bytes(fd, bytes, "");
    return true;
  } catch (const RunError&) {
    return false;
  }
}

}  // namespace saotables
