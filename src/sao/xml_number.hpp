// The value of a number attribute of SAO-XML ("3.300", " -12.5 ", "1E3"), read as the field
// reader reads a text REAL field without implied decimals.
#pragma once

#include <cstdint>
#include <string_view>

#include "sao/xml_text.hpp"

namespace saotables {

// The common form read quickly: a sign or none, then at most 7 digits with at most one point among
// or around them, and nothing else. False for any other text; where it is true, the value is the
// field reader's, bit for bit.
inline bool plain_decimal(std::string_view text, float& value) {
  // Up to 7 digits, the whole number is below 2^24 and so exact in single precision, as is the
  // power of ten it is divided by: the one division rounds correctly, as the field reader's does.
  constexpr int kMostDigits = 7;
  static constexpr float kPowers[] = {1e0F, 1e1F, 1e2F, 1e3F, 1e4F, 1e5F, 1e6F, 1e7F};
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  std::uint32_t whole = 0;  // the digits as one number, the point left out
  int digits = 0;
  const char* point = nullptr;
  for (; p < end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit < 10) {
      whole = whole * 10 + digit;
      ++digits;
    } else if (*p == '.' && point == nullptr) {
      point = p;
    } else {
      return false;
    }
  }
  if (digits == 0 || digits > kMostDigits) return false;
  const float magnitude =
      static_cast<float>(whole) / kPowers[point == nullptr ? 0 : end - point - 1];
  value = negative ? -magnitude : magnitude;
  return true;
}

// A number that is not plain_decimal, read as the field reader reads it: 0 and the value,
// kErrorXmlNoNumber when it is none (empty, blanks inside, or what the field reader refuses), or
// kErrorRealOverflow when it is beyond single precision.
int field_number(std::string_view text, float& value);

// The value of the attribute `text`, blanks around it allowed: as field_number tells it.
inline int xml_number(std::string_view text, float& value) {
  text = xml_trimmed(text);
  return plain_decimal(text, value) ? 0 : field_number(text, value);
}

}  // namespace saotables
