// Integer answers typed at the console, read free-form.
#pragma once

#include <cstdint>

#include "input/input_source.hpp"

namespace saotables {

// Skips blanks, tabs and empty lines, then reads an optionally signed decimal integer that
// ends at a blank, tab, comma, slash or the line end (a CR ends the line's content); the rest
// of the line is discarded. A lone comma or slash gives no value: `previous` is returned.
// Throws F6101 for anything else, a sign without digits included, F6100 outside
// -32768..32767, F6501 at the end of the input (a Ctrl-Z line on the console), and the
// console's F6407 for a line too long; the location names the line and the column where the
// answer starts.
std::int16_t read_free_form_integer(InputSource& console, std::int16_t previous);

}  // namespace saotables
