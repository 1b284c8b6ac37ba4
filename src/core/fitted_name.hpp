// Names printed in a field of fixed width (the station and system names of the pages).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace saotables {

// The first `width` bytes of `name`, blank-filled on the right to `width`. A UTF-8 character
// that would be cut is left out whole, so that the field never ends in part of one; bytes
// that are not UTF-8 are counted one by one.
std::string fitted_name(std::string_view name, std::size_t width);

}  // namespace saotables
