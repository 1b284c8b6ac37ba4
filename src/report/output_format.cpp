/*
 * Parses a format notation from left to right into an array of descriptors, in the order in which
 * a write takes them. One position, passed by reference, moves through the text: the main loop
 * skips separators, and the readers each consume what they recognise. Notation that cannot be read
 * throws std::logic_error quoting the whole text, so no partial format is returned.
 */
#include "report/output_format.hpp"

#include <stdexcept>
#include <string>

namespace saotables {

namespace {

[[noreturn]] void reject(std::string_view notation, std::string_view why) {
  throw std::logic_error("output format \"" + std::string(notation) + "\": " + std::string(why));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads an unsigned decimal number at `at`; -1 when there is none.
int read_number(std::string_view notation, std::size_t& at) {
  if (at >= notation.size() || !is_digit(notation[at])) return -1;
  int value = 0;
  while (at < notation.size() && is_digit(notation[at])) {
    value = value * 10 + (notation[at++] - '0');
    // Tested after each digit, so value is at most 99999 before the next multiplication and cannot
    // overflow; "100000" is refused at its sixth digit.
    if (value > 99999) reject(notation, "number too large");
  }
  return value;
}

// The width of Aw, Iw or Fw.d (the part after the letter); at least one column.
int read_width(std::string_view notation, std::size_t& at) {
  const int width = read_number(notation, at);
  if (width < 1) reject(notation, "field width missing or zero");
  return width;
}

OutputDescriptor read_descriptor(std::string_view notation, std::size_t& at) {
  OutputDescriptor descriptor;
  if (notation[at] == '/') {
    ++at;
    descriptor.edit = OutputEdit::record_end;
    return descriptor;
  }
  // -1 stands for no count and becomes 1 below, while a written 0 is refused.
  const int count = read_number(notation, at);
  if (count == 0) reject(notation, "repeat count of zero");
  if (at >= notation.size()) reject(notation, "descriptor missing after a number");
  const char letter = notation[at++];
  switch (letter) {
    case 'X':
    case 'x':
      descriptor.edit = OutputEdit::blanks;
      // The number before X is a width, not a repeat: "5X" is one descriptor of 5 blanks.
      descriptor.width = count < 0 ? 1 : count;
      return descriptor;
    case 'A':
    case 'a':
      descriptor.edit = OutputEdit::text;
      // A plain "A" takes the item's own length; "A0" enters here and is refused by read_width.
      if (at < notation.size() && is_digit(notation[at])) {
        descriptor.edit = OutputEdit::text_width;
        descriptor.width = read_width(notation, at);
      }
      break;
    case 'I':
    case 'i':
      descriptor.edit = OutputEdit::integer;
      descriptor.width = read_width(notation, at);
      break;
    case 'F':
    case 'f':
      descriptor.edit = OutputEdit::real;
      descriptor.width = read_width(notation, at);
      if (at >= notation.size() || notation[at] != '.') reject(notation, "F without decimals");
      ++at;
      descriptor.decimals = read_number(notation, at);
      // Zero decimals are valid, as in "F8.0"; only a missing number is refused.
      if (descriptor.decimals < 0) reject(notation, "F without decimals");
      break;
    default:
      reject(notation, "unknown descriptor");
  }
  descriptor.repeat = count < 0 ? 1 : count;
  return descriptor;
}

}  // namespace

OutputFormat parse_output_format(std::string_view notation) {
  OutputFormat format;
  std::size_t at = 0;
  for (;;) {
    while (at < notation.size() && (notation[at] == ' ' || notation[at] == ',')) ++at;
    if (at >= notation.size()) break;
    // Reached only when more notation follows, so a format that exactly fills the array is
    // accepted.
    if (format.count == static_cast<int>(format.descriptors.size())) {
      reject(notation, "too many descriptors");
    }
    const OutputDescriptor descriptor = read_descriptor(notation, at);
    format.descriptors[static_cast<std::size_t>(format.count++)] = descriptor;
    // A slash stands by itself; every other descriptor ends at a blank, comma or slash.
    const bool separated = at >= notation.size() || notation[at] == ' ' ||
                           notation[at] == ',' || notation[at] == '/' ||
                           descriptor.edit == OutputEdit::record_end;
    // "I5F8.2" is refused at the F, while "I5/" and "/I5" pass.
    if (!separated) reject(notation, "descriptors must be separated");
  }
  return format;
}

}  // namespace saotables
