/*
 * Lends the console a buffer for the length of one callback, and ends the holding on the normal
 * and the throwing path alike.
 */
#include "report/held_notices.hpp"

#include <unistd.h>

#include <memory>
#include <span>

namespace saotables {

namespace {

constexpr std::size_t kNoticeBlock = std::size_t{1} << 16;  // the notices' bytes a write

}  // namespace

void with_notices_held(Console& notices, const std::function<void()>& read) {
  // Declared outside the condition so that the buffer outlives the holding.
  std::unique_ptr<char[]> room;
  if (!notices.silent && ::isatty(notices.fd) != 1) {
    room = std::make_unique_for_overwrite<char[]>(kNoticeBlock);
    hold_console_writes(notices, std::span(room.get(), kNoticeBlock));
  }
  try {
    read();
  } catch (...) {
    end_console_holding(notices);
    throw;
  }
  end_console_holding(notices);
}

}  // namespace saotables
