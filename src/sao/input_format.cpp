/*
 * Turns a format notation into descriptors. parse_input_format cuts the text at its commas, and
 * descriptor_of reads each piece from left to right, with number_at moving a shared position
 * along. Whatever does not fit the grammar to its last character ends in bad_notation.
 */
#include "sao/input_format.hpp"

#include <stdexcept>
#include <string>

namespace saotables {

namespace {

// Also keeps the arithmetic of number_at far from overflow: the largest value formed is 99999.
constexpr int kLargestNumber = 9999;

[[noreturn]] void bad_notation(std::string_view notation) {
  throw std::logic_error("input format not understood: \"" + std::string(notation) + "\"");
}

// An unsigned number at `at`, or -1 when no digit stands there.
int number_at(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] < '0' || text[at] > '9') return -1;
  int value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at] - '0');
    // The position stays on the digit that went too far, so callers that take -1 for a missing
    // number still fail: "99999I3" finds a digit where the letter should be, "A99999" has a
    // character left over.
    if (value > kLargestNumber) return -1;
    ++at;
  }
  return value;
}

InputDescriptor descriptor_of(std::string_view text, std::string_view notation) {
  InputDescriptor descriptor;
  std::size_t at = 0;
  const int repeat = number_at(text, at);
  if (repeat == 0) bad_notation(notation);
  descriptor.repeat = repeat < 0 ? 1 : repeat;
  if (at >= text.size()) bad_notation(notation);
  const char letter = text[at++];
  const int width = number_at(text, at);
  switch (letter) {
    case 'I': descriptor.edit = InputEdit::integer; break;
    case 'Z': descriptor.edit = InputEdit::hex; break;
    case 'F':
    case 'E': descriptor.edit = InputEdit::real; break;
    case 'A': descriptor.edit = InputEdit::text; break;
    default: bad_notation(notation);
  }
  // Only A may come without a width, which is stored as 0; a written 0 is refused even there.
  if (width == 0 || (width < 0 && letter != 'A')) bad_notation(notation);
  descriptor.width = width < 0 ? 0 : width;
  descriptor.exponent_form = letter == 'E';
  if (letter == 'F' || letter == 'E') {
    if (at >= text.size() || text[at] != '.') bad_notation(notation);
    ++at;
    descriptor.decimals = number_at(text, at);
    if (descriptor.decimals < 0) bad_notation(notation);
    if (letter == 'E' && at < text.size() && text[at] == 'E') {
      ++at;
      if (number_at(text, at) <= 0) bad_notation(notation);  // the exponent width: output only
    }
  }
  if (at != text.size()) bad_notation(notation);
  return descriptor;
}

}  // namespace

InputFormat parse_input_format(std::string_view notation) {
  InputFormat format;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = notation.find(',', from);
    const std::string_view text = notation.substr(from, comma - from);
    // Checked before storing, so a fifth descriptor is refused instead of written past the array.
    // An empty piece, as after a trailing comma, fails in descriptor_of.
    if (format.count == static_cast<int>(format.descriptors.size())) bad_notation(notation);
    format.descriptors[static_cast<std::size_t>(format.count++)] = descriptor_of(text, notation);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  return format;
}

}  // namespace saotables
