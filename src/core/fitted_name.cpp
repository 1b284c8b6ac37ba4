#include "core/fitted_name.hpp"

#include <algorithm>
#include <array>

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

// The length of the well-formed UTF-8 character at `at`, or 0.
std::size_t character_at(std::string_view text, std::size_t at) {
  const std::size_t length = character_length(static_cast<unsigned char>(text[at]));
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = at + 1; i < at + length; ++i) {
    if (!is_continuation(text[i])) return 0;
  }
  return length;
}

// The code point of a well-formed UTF-8 character of `length` bytes.
char32_t code_point(std::string_view character) {
  constexpr std::array<unsigned char, 5> kLeadBits{0, 0x7f, 0x1f, 0x0f, 0x07};
  char32_t point = static_cast<unsigned char>(character[0]) & kLeadBits[character.size()];
  for (std::size_t i = 1; i < character.size(); ++i) {
    point = (point << 6) | (static_cast<unsigned char>(character[i]) & 0x3f);
  }
  return point;
}

bool is_control(char32_t point) { return point < 0x20 || (point >= 0x7f && point <= 0x9f); }

bool is_direction_override(char32_t point) {
  return (point >= 0x202a && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069);
}

}  // namespace

std::string shown_data_name(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = std::max<std::size_t>(character_at(name, at), 1);
    const std::string_view character = name.substr(at, length);
    const char32_t point =
        length > 1 ? code_point(character) : static_cast<unsigned char>(character[0]);
    at += length;
    if (is_control(point)) {
      shown += ' ';
    } else if (!is_direction_override(point)) {
      shown += character;
    }
  }
  return shown;
}

std::string fitted_data_name(std::string_view name, std::size_t width) {
  const std::string shown = shown_data_name(name);
  const std::size_t open = shown.rfind(" (");
  if (shown.size() <= width || shown.back() != ')' || open == std::string::npos) {
    return fitted_name(shown, width);
  }
  const std::string_view code = std::string_view(shown).substr(open);
  if (code.size() >= width) return fitted_name(std::string_view(shown).substr(0, open), width);
  std::string fitted = fitted_name(std::string_view(shown).substr(0, open), width - code.size());
  while (!fitted.empty() && fitted.back() == ' ') fitted.pop_back();
  fitted += code;
  fitted.resize(width, ' ');
  return fitted;
}

std::string fitted_name(std::string_view name, std::size_t width) {
  const std::size_t end =
      name.size() <= width ? name.size() : character_start(name, width);
  std::string fitted(name.substr(0, end));
  fitted.resize(width, ' ');
  return fitted;
}

}  // namespace saotables
