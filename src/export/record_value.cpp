/*
 * Formats the float into a stack buffer with to_chars, then parses that same text as a double with
 * from_chars.
 */
#include "export/record_value.hpp"

#include <array>
#include <charconv>

namespace saotables {

void append_record_value(std::string& text, float value) {
  std::array<char, 32> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc{}) text.append(digits.data(), end);
}

double record_value_number(float value) {
  std::string text;
  append_record_value(text, value);
  // The widened float stays as the result if the text cannot be parsed.
  double number = value;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

}  // namespace saotables
