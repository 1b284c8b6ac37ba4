// Names printed in a field of fixed width (the station and system names of the pages), typed or
// from the data.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace saotables {

// The first `width` bytes of `name`, blank-filled on the right to `width`. A UTF-8 character
// that would be cut is left out whole, so that the field never ends in part of one; bytes
// that are not UTF-8 are counted one by one.
std::string fitted_name(std::string_view name, std::size_t width);

// A name from the data as a page may show it: each control character (C0, DEL, C1, and a byte
// from 0x80 to 0x9F that is no part of a UTF-8 character) a blank, the direction overrides and
// isolates (U+202A to U+202E, U+2066 to U+2069) left out; the rest as it stands.
std::string shown_data_name(std::string_view name);

// shown_data_name of the name, fitted as fitted_name fits it; but a name that ends in a code in
// parentheses (" (CODE)") and is too long keeps the code whole, cutting the part before it (or,
// where the code alone leaves no room, leaves it out).
std::string fitted_data_name(std::string_view name, std::size_t width);

}  // namespace saotables
