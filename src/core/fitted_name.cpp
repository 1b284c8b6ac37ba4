#include "core/fitted_name.hpp"

namespace saotables {

namespace {

// The number of bytes of the UTF-8 character that `lead` begins, 0 for a byte that begins
// none.
std::size_t character_length(unsigned char lead) {
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) == 0x80; }

// Where the UTF-8 character that the byte at `end` continues begins; `end` when that byte
// begins a character, or is no part of a well-formed one.
std::size_t character_start(std::string_view text, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && end - start < 3 && is_continuation(text[start])) --start;
  if (start == end || is_continuation(text[start])) return end;
  const std::size_t length = character_length(static_cast<unsigned char>(text[start]));
  if (length <= end - start || start + length > text.size()) return end;
  for (std::size_t i = end; i < start + length; ++i) {
    if (!is_continuation(text[i])) return end;
  }
  return start;
}

}  // namespace

std::string fitted_name(std::string_view name, std::size_t width) {
  const std::size_t end =
      name.size() <= width ? name.size() : character_start(name, width);
  std::string fitted(name.substr(0, end));
  fitted.resize(width, ' ');
  return fitted;
}

}  // namespace saotables
