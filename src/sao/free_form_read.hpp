// Integer answers typed at the console, read free-form.
#pragma once

#include <cstdint>

#include "sao/input_source.hpp"

namespace saotables {

// Skips blanks, tabs and empty lines, then reads an optionally signed decimal integer that
// ends at a blank, tab, comma, slash or the line end; the rest of the line is discarded.
// A lone comma or slash gives no value: `previous` is returned. Throws F6101, F6100, and
// F6501 at the end of the input.
std::int16_t FreeFormReadInteger(InputSource& console, std::int16_t previous);

}  // namespace saotables
