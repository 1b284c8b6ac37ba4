/*
 * Each edit works out how many characters its value needs, then puts them at the right end of the
 * caller's span behind blanks. What does not fit is cut if it is text and replaced by asterisks if
 * it is a number, so every column gets written.
 */
#include "report/field_edits.hpp"

#include <algorithm>

#include "report/real_rounding.hpp"

namespace saotables {

namespace {

void fill_asterisks(std::span<char> field) { std::fill(field.begin(), field.end(), '*'); }

// Blanks on the left of a text of `length` characters; where the text begins.
std::size_t right_justify(std::span<char> field, std::size_t length) {
  // The caller checks beforehand that length is not above the field size; otherwise this unsigned
  // subtraction would wrap.
  const std::size_t start = field.size() - length;
  std::fill_n(field.begin(), start, ' ');
  return start;
}

}  // namespace

void edit_text_width(std::span<char> field, std::string_view item) {
  if (field.size() <= item.size()) {
    std::copy_n(item.begin(), field.size(), field.begin());
    return;
  }
  std::copy(item.begin(), item.end(), field.begin() + right_justify(field, item.size()));
}

void edit_integer(std::span<char> field, std::int32_t value) {
  char digits[12];
  std::size_t count = 0;
  // Widened before the negation, since -2147483648 has no positive counterpart in 32 bits.
  std::int64_t rest = value < 0 ? -static_cast<std::int64_t>(value) : value;
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) digits[count++] = '-';
  if (count > field.size()) return fill_asterisks(field);
  std::reverse_copy(digits, digits + count, field.begin() + right_justify(field, count));
}

void edit_real(std::span<char> field, int decimals, float value) {
  const RoundedReal rounded = round_real(value, decimals);
  if (!rounded.finite) return fill_asterisks(field);
  const bool sign = rounded.negative && !rounded.zero;
  const int integer_digits = rounded.top + 1;
  const bool lone_zero = integer_digits == 0 && decimals == 0;
  // -12.5 with one decimal needs 5: the sign, two integer digits, the point and one decimal.
  const std::size_t length = static_cast<std::size_t>(sign) + static_cast<std::size_t>(lone_zero) +
                             static_cast<std::size_t>(integer_digits + 1 + decimals);
  if (length > field.size()) return fill_asterisks(field);
  std::size_t at = right_justify(field, length);
  if (sign) field[at++] = '-';
  if (lone_zero) field[at++] = '0';
  for (int place = integer_digits - 1; place >= -decimals; --place) {
    if (place == -1) field[at++] = '.';
    field[at++] = static_cast<char>('0' + rounded_digit(rounded, place));
  }
  // Without decimals the loop stops at place 0 and never reaches the point, so 12 gets it here:
  // "12."
  if (decimals == 0) field[at] = '.';
}

}  // namespace saotables
