// Formats of fixed-column output, parsed once: "A1 5X A30 5X A10 A A10", "25A5", "/ /",
// "1X I2 2X", "5X A30 A F5.1 A F5.1 A12 A I4" ...
#pragma once

#include <array>
#include <string_view>

namespace saotables {

enum class OutputEdit : unsigned char {
  text,        // A: as long as the item
  text_width,  // Aw
  integer,     // Iw
  real,        // Fw.d
  blanks,      // nX
  record_end,  // /
};

struct OutputDescriptor {
  OutputEdit edit = OutputEdit::text;
  int repeat = 1;  // data descriptors: r copies; nX: n in width
  int width = 0;
  int decimals = 0;
};

struct OutputFormat {
  std::array<OutputDescriptor, 16> descriptors{};
  int count = 0;
};

// Parses the notation; a notation the program cannot parse is a programming error
// (std::logic_error).
OutputFormat parse_output_format(std::string_view notation);

}  // namespace saotables
