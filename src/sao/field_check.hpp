// A quick check of numeric fields whose values are not kept: it tells whether the field reader
// (field_values.hpp) would accept the field, without converting it. It recognises the common
// shapes only and hands everything else to the field reader, which alone reports errors:
//   - integer (I) fields: blanks and digits, at most 4 significant digits, and one sign that
//     only blanks and zeros precede;
//   - real (F and E) fields: blanks, digits and at most one point, one sign that only blanks
//     and zeros precede, optionally an exponent (E, e, D or d, then an optionally signed
//     integer, or a sign and an integer) small enough that the value cannot overflow.
// Blanks are spaces and tabs. A field the check accepts is one the field reader accepts;
// the reverse does not hold.
#pragma once

#include <cstdint>

#include "sao/input_format.hpp"

namespace saotables {

enum class FieldCheck : unsigned char {
  accepted,     // well formed: the field reader would accept it
  full_reader,  // not one of the common shapes: only the field reader can tell
};

// One field's characters as the field scan cut them, [first, last). Hexadecimal and text
// fields are always handed to the full reader.
FieldCheck check_field(const char* first, const char* last, InputEdit edit);

// The value of a real field in the commonest shape: leading blanks, an optional sign, at most 9
// digits with at most one point among them (a value below 2^24 before the point is placed),
// trailing blanks, and at most 10 decimals. Sets the value the field reader would give and
// returns accepted; returns full_reader for any other field.
FieldCheck quick_real_value(const char* first, const char* last, int decimals, float& value);

// Whether the `count` fields of `width` columns that start at `at` are all accepted, read as
// the field scan reads them: every one must lie wholly before `line_end` and hold no comma
// and no CR (either would cut a field short). When true, the fields end at at + count * width.
// Reads no byte at or beyond line_end. `exponent_form` only says which shapes to try first
// (fields written with an exponent); the answer is the same either way.
bool check_fields(const char* at, const char* line_end, InputEdit edit, int width, int count,
                  bool exponent_form = false);

// The value of an integer field of `width` columns that check_fields accepted: its digits,
// blanks dropped, and its sign.
inline std::int16_t checked_integer_value(const char* field, int width) {
  int value = 0;
  bool negative = false;
  for (int i = 0; i < width; ++i) {
    const char c = field[i];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
    } else if (c == '-') {
      negative = true;
    }
  }
  return static_cast<std::int16_t>(negative ? -value : value);
}

}  // namespace saotables
