// One read step of fixed-column input: fields taken from the lines of a source by a format.
// Each read step starts at column 1 of the next line and, when its items are done, skips the
// rest of the line it stopped in. An unreadable field throws a RunError (operation READ,
// the source's name, its line and column).
#pragma once

#include <cstdint>
#include <span>

#include "input/input_source.hpp"
#include "sao/input_format.hpp"

namespace saotables {

enum class ReadResult { complete, end_of_file };

// How a numeric read takes the input's last line when it has no line end and its fields run
// past the data's end (a field cut short by the end, not by its width, a CR or a comma): as
// any short line, its missing fields read as zero; or as a file cut inside that line, the read
// then returning end_of_file (what was read stays stored).
enum class ShortLastLine : unsigned char { read, cut };

// Reads `count` fields. The first items.size() values are stored in items; fields beyond
// them are read and validated as well, and their values are dropped. Returns end_of_file when
// a field needed the first character of a line and the source had no byte left; the values
// read before that stay stored. A read of a source that has met its end throws F6405.
// A count of 0 still takes (and skips) one line. The format's descriptors must suit the items
// (I or Z for integers, F or E for reals, A for text): otherwise std::logic_error.
ReadResult read_formatted(InputSource& source, const InputFormat& format,
                          std::span<std::int16_t> items, int count,
                          ShortLastLine last = ShortLastLine::read);
ReadResult read_formatted(InputSource& source, const InputFormat& format,
                          std::span<float> items, int count,
                          ShortLastLine last = ShortLastLine::read);
// Text items of item_length characters each, stored one after the other in text
// (text.size() / item_length of them are stored).
ReadResult read_formatted(InputSource& source, const InputFormat& format, std::span<char> text,
                          int item_length, int count);

}  // namespace saotables
