// The fields of a formatted write, each filling its whole width: Aw, Iw and Fw.d. Numbers are
// right-justified with blanks on the left; a number too wide for its field is w asterisks.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace saotables {

// Aw: w - L blanks and the item when the field is at least as wide as the item (L), else the
// first w characters of the item.
void edit_text_width(std::span<char> field, std::string_view item);

// Iw: a minus sign before the digits of a negative value, no leading zeros.
void edit_integer(std::span<char> field, std::int32_t value);

// Fw.d: no digit before the point when the integer part is 0 ("0." only for d = 0 and a
// value that rounds to zero); no sign when the rounded value is zero; infinities and NaNs
// are asterisks.
void edit_real(std::span<char> field, int decimals, float value);

}  // namespace saotables
