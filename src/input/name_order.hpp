// The byte order of the names in a folder's listing, as strcmp compares them (unsigned bytes),
// sorted in about half the time of comparing whole names: the names of one folder mostly share
// a long beginning (a station's code and a year), so they are compared by the eight bytes after
// the part they all share, and by the rest only where those agree.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace saotables {

// Sorts `offsets`, each the start of a name in `names` ended by a NUL byte, by those names.
void sort_in_byte_order(std::string& names, std::span<std::uint32_t> offsets);

}  // namespace saotables
