// Files that are plainly not SAO records, told by how they begin: a web page, an image, a
// document or an archive saved under an SAO name, or a file of zero bytes (a disk error, a
// transfer that never wrote). Such a file is refused with a report that says what it looks
// like, before the record reader meets its first odd character.
#pragma once

#include <span>
#include <string_view>

#include "core/run_error.hpp"

namespace saotables {

// What the first line of a file (its first bytes, up to a line end or as many as were looked
// at) shows it to be, when it is plainly not SAO or SAO-XML: "HTML", "PNG", "PDF", "ZIP" or
// "zero bytes"; empty otherwise.
std::string_view foreign_start(std::span<const char> first_line);

// F6540 for the file `name` whose first line shows `kind`: "not an SAO or SAO-XML file: it
// begins like HTML", at line 1.
RunError foreign_file_error(std::string_view name, std::string_view kind);

}  // namespace saotables
