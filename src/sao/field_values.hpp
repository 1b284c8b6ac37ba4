// Values of numeric fields. Each routine takes the characters of one field as they stand in
// the line, [first, last): the field scan has already cut the field at its width, a comma or
// the line end. Blanks and tabs are dropped (in a Z field they are the digit 0), and so are
// zeros before any other character. Each returns 0 and sets the value, or returns the number
// of the run-time error and leaves the value alone.
#pragma once

#include <cstdint>

namespace saotables {

// I field: optional sign and decimal digits, or a radix form r#digits (r from 2 to 36; # alone
// is radix 16). Errors 6101, 6100, 6302, 6303.
int integer_field_value(const char* first, const char* last, std::int16_t& value);

// Z field: hexadecimal digits, the last four of them kept. Error 6510.
int hex_field_value(const char* first, const char* last, std::int16_t& value);

// F and E fields: optional sign, digits with at most one point, optional exponent (E or D and
// an optionally signed integer, or a sign and an integer); without a point the last `decimals`
// digits are decimals. Rounded correctly to single precision from at most 18 significant
// digits. Errors 6103, 6102, 6104.
int real_field_value(const char* first, const char* last, int decimals, float& value);

}  // namespace saotables
