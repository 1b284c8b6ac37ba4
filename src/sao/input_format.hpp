// Formats of fixed-column input, parsed once: "40I3", "16F7.3", "13E9.4E1", "120Z1", "A120",
// "A". A format is a short list of descriptors, each with its repeat count.
#pragma once

#include <array>
#include <string_view>

namespace saotables {

enum class InputEdit : unsigned char {
  integer,  // Iw
  real,     // Fw.d and Ew.dEe
  hex,      // Zw
  text,     // Aw, or A (width 0: as long as the item)
};

struct InputDescriptor {
  InputEdit edit = InputEdit::integer;
  int repeat = 1;
  int width = 0;
  int decimals = 0;
  bool exponent_form = false;  // E: values are written with an exponent
};

struct InputFormat {
  std::array<InputDescriptor, 4> descriptors{};
  int count = 0;
};

// Parses the notation: up to four descriptors separated by commas, each an optional repeat
// count and one of Iw, Fw.d, Ew.d, Ew.dEe, Zw, Aw or A. A notation outside that is a
// programming error (std::logic_error).
InputFormat parse_input_format(std::string_view notation);

}  // namespace saotables
