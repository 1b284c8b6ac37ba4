// Where the next record of a source ends, told from its index alone: the lines each announced
// group takes follow from its count and its layout. This is the quick pass that lets whole
// records be handed to other threads; it reads no field beyond the index.
#pragma once

#include <cstddef>
#include <optional>

#include "input/input_source.hpp"
#include "sao/group_layouts.hpp"

namespace saotables {

struct RecordExtent {
  std::size_t bytes = 0;  // from the next unread byte to the first byte after the record
  long lines = 0;
};

// Values one line of the format takes: the format starts a new line each time its descriptors
// are used up.
int values_per_line(const InputFormat& format);

// Lines the read of a group announced with `count` (above 0) values takes.
long group_lines(const GroupLayout& layout, int count);

// The next record when the source's buffer holds all of it, each line with its LF, and it is
// of the plain kind: an index whose fields are all digits, blanks and signs; every group with
// a layout; the line that decides an SAO-4 record within the record itself. Anything else, and
// the console, give nullopt: that record is for read_sao_record to read.
std::optional<RecordExtent> buffered_record(const InputSource& source);

}  // namespace saotables
