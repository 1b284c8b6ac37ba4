// How the bytes of a file are handed on: in parts, in order, each written where it goes before
// the next is made, so that a long file never stands whole in memory.
#pragma once

#include <functional>
#include <string_view>

namespace saotables {

// Takes the bytes of a file in parts, in order.
using WritePart = std::function<void(std::string_view)>;

}  // namespace saotables
