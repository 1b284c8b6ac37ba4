#include "sao/field_values.hpp"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "core/run_error.hpp"

namespace saotables {

namespace {

// Digit strings are summed up to this and no further: far beyond every limit that is checked.
constexpr int kSaturated = 1000000;
constexpr int kMostSignificantDigits = 18;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The field text: the characters of the field without blanks and tabs, and without the zeros
// that come before any other character.
struct FieldText {
  const char* at;
  const char* last;

  FieldText(const char* first, const char* end, bool drop_leading_zeros = true)
      : at(first), last(end) {
    while (at < last && (is_blank(*at) || (drop_leading_zeros && *at == '0'))) ++at;
  }
  // The next character, or -1 at the end of the field.
  int next() {
    while (at < last) {
      const char c = *at++;
      if (!is_blank(c)) return static_cast<unsigned char>(c);
    }
    return -1;
  }
};

int saturated(int value) { return value > kSaturated ? kSaturated : value; }

int store_integer(bool negative, int magnitude, std::int16_t& value) {
  const int signed_value = negative ? -magnitude : magnitude;
  if (signed_value < -32768 || signed_value > 32767) return kErrorIntegerOverflow;
  value = static_cast<std::int16_t>(signed_value);
  return 0;
}

// Value of a digit in radices up to 36, or 36 for a character that is none.
int digit_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 36;
}

// The whole rule of I fields, radix forms included; the common case of plain decimal digits
// is done by integer_field_value itself.
int integer_with_radix(const char* first, const char* last, std::int16_t& value) {
  const char* hash = nullptr;
  for (const char* p = first; p < last; ++p) {
    if (*p != '#') continue;
    if (hash != nullptr) return kErrorMultipleRadix;
    hash = p;
  }
  FieldText text(first, hash != nullptr ? hash : last);
  int c = text.next();
  const bool negative = c == '-';
  if (c == '+' || c == '-') c = text.next();
  int magnitude = 0;
  bool digits = false;
  for (; c >= '0' && c <= '9'; c = text.next()) {
    magnitude = saturated(magnitude * 10 + (c - '0'));
    digits = true;
  }
  if (c != -1) return kErrorInvalidInteger;
  if (hash != nullptr) {
    const int radix = digits ? magnitude : 16;
    if (radix < 2 || radix > 36) return kErrorIllegalRadix;
    magnitude = 0;
    FieldText radix_digits(hash + 1, last, false);  // zeros after the # are digits too
    for (c = radix_digits.next(); c != -1; c = radix_digits.next()) {
      const int digit = digit_value(c);
      if (digit >= radix) return kErrorInvalidInteger;
      magnitude = saturated(magnitude * radix + digit);
    }
  }
  return store_integer(negative, magnitude, value);
}

// Whether the decimal value mantissa * 10^scale lies above 3.4028235e38, the largest magnitude
// a field may have; asked only when the value rounds to the largest single-precision number.
bool above_largest_real(std::uint64_t mantissa, int scale) {
  int digits = 0;
  std::uint64_t padded = mantissa;
  for (std::uint64_t rest = mantissa; rest > 0; rest /= 10) ++digits;
  if (digits + scale != 39) return digits + scale > 39;
  for (int i = digits; i < kMostSignificantDigits; ++i) padded *= 10;
  return padded > 340282350000000000ULL;
}

// mantissa * 10^scale rounded correctly to single precision.
float decimal_to_float(std::uint64_t mantissa, int scale) {
  constexpr std::uint64_t kExactInFloat = std::uint64_t{1} << 24;
  static constexpr float kPowers[] = {1e0F, 1e1F, 1e2F, 1e3F, 1e4F, 1e5F,
                                      1e6F, 1e7F, 1e8F, 1e9F, 1e10F};
  if (mantissa < kExactInFloat && scale >= -10 && scale <= 10) {
    // Both operands are exact, so the one operation rounds correctly.
    const auto exact = static_cast<float>(mantissa);
    return scale < 0 ? exact / kPowers[-scale] : exact * kPowers[scale];
  }
  char text[48];
  char* end = std::to_chars(text, text + 24, mantissa).ptr;
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text - 1, scale).ptr;
  *end = '\0';
  return std::strtof(text, nullptr);
}

}  // namespace

int integer_field_value(const char* first, const char* last, std::int16_t& value) {
  const char* p = first;
  while (p < last && (is_blank(*p) || *p == '0')) ++p;
  const bool negative = p < last && *p == '-';
  if (p < last && (*p == '-' || *p == '+')) ++p;
  int magnitude = 0;
  for (; p < last; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit < 10) {
      magnitude = saturated(magnitude * 10 + static_cast<int>(digit));
    } else if (!is_blank(*p)) {
      return integer_with_radix(first, last, value);
    }
  }
  return store_integer(negative, magnitude, value);
}

int hex_field_value(const char* first, const char* last, std::int16_t& value) {
  unsigned digits = 0;
  for (const char* p = first; p < last; ++p) {
    const char c = *p;
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (!is_blank(c)) {
      return kErrorIllegalHexCharacter;
    }
    digits = ((digits << 4) | digit) & 0xFFFFU;
  }
  value = static_cast<std::int16_t>(static_cast<std::uint16_t>(digits));
  return 0;
}

int real_field_value(const char* first, const char* last, int decimals, float& value) {
  FieldText text(first, last);
  int c = text.next();
  const bool negative = c == '-';
  if (c == '+' || c == '-') c = text.next();

  std::uint64_t mantissa = 0;
  int significant = 0;
  int scale = 0;  // the value is mantissa * 10^scale
  bool point = false;
  bool digits = false;
  for (;; c = text.next()) {
    if (c >= '0' && c <= '9') {
      digits = true;
      if (mantissa == 0 && c == '0') {
        if (point) --scale;
      } else if (significant < kMostSignificantDigits) {
        mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
        ++significant;
        if (point) --scale;
      } else if (!point) {
        ++scale;  // a digit beyond the 18th only moves the decimal position
      }
    } else if (c == '.') {
      if (point) return digits ? kErrorInvalidReal : kErrorRealIndefinite;
      point = true;
    } else {
      break;
    }
  }

  if (c != -1) {
    bool exponent_negative = false;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') c = text.next();
    if (c == '+' || c == '-') {
      exponent_negative = c == '-';
      c = text.next();
    } else if (c != -1 && (c < '0' || c > '9')) {
      return kErrorInvalidReal;  // characters left over where an exponent would be
    }
    if (c == -1) return kErrorInvalidReal;  // an exponent letter or sign without digits
    int exponent = 0;
    for (; c >= '0' && c <= '9'; c = text.next()) exponent = saturated(exponent * 10 + (c - '0'));
    if (c != -1) return kErrorInvalidReal;
    scale += exponent_negative ? -exponent : exponent;
  }

  if (!digits || mantissa == 0) {
    value = negative ? -0.0F : 0.0F;
    return 0;
  }
  if (!point) scale -= decimals;
  const float magnitude = decimal_to_float(mantissa, scale);
  if (std::isinf(magnitude) || (magnitude == FLT_MAX && above_largest_real(mantissa, scale))) {
    return kErrorRealOverflow;
  }
  value = negative ? -magnitude : magnitude;
  return 0;
}

}  // namespace saotables
