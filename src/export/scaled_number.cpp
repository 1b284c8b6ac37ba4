/*
 * Writes the magnitude's digits first and places the point by slicing them, so that no
 * floating-point rounding enters.
 */
#include "export/scaled_number.hpp"

#include <charconv>
#include <cstdlib>

namespace saotables {

void append_scaled(std::string& text, std::int32_t value, int decimals) {
  char digits[16];
  // Widened before the sign is dropped, since the magnitude of the lowest 32-bit value does not
  // fit in 32 bits.
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(value));
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, magnitude);
  (void)error;  // sixteen places hold any 32-bit magnitude
  std::string_view all(digits, static_cast<std::size_t>(end - digits));
  if (value < 0) text += '-';
  if (decimals <= 0) {
    text += all;
    return;
  }
  const std::size_t places = static_cast<std::size_t>(decimals);
  if (all.size() <= places) {
    // Below 1: a zero before the point, zeros after it up to the digits.
    text += "0.";
    // 5 with 2 decimals has one digit for two places, so one zero goes between: 0.05.
    text.append(places - all.size(), '0');
    text += all;
    return;
  }
  // -1234 with 2 decimals splits into 12 and 34: -12.34.
  text += all.substr(0, all.size() - places);
  text += '.';
  text += all.substr(all.size() - places);
}

std::string scaled_text(std::int32_t value, int decimals) {
  std::string text;
  append_scaled(text, value, decimals);
  return text;
}

std::string two_digits(int number) { return (number < 10 ? "0" : "") + std::to_string(number); }

}  // namespace saotables
