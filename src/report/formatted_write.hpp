// Formatted writes: items converted into fields by a format, to the output file, to a cell
// (a fixed-length character variable receiving one record) or to the console. Every write
// begins a new record and ends the record it is in. An item whose kind does not fit its
// descriptor throws F6207 (integer), F6205 (text) or F6206 (real); a record of the file or
// the console longer than the file's record length of 9000 characters throws F6600.
#pragma once

#include <span>

#include "report/console.hpp"
#include "report/output_file.hpp"
#include "report/output_format.hpp"
#include "report/output_item.hpp"

namespace saotables {

void write_formatted(OutputFile& file, const OutputFormat& format,
                     std::span<const OutputItem> items);
// The cell receives exactly one record; positions not written are blanks. A field that
// would go past the cell's end throws F6600.
void write_formatted(std::span<char> cell, const OutputFormat& format,
                     std::span<const OutputItem> items);
void write_formatted(Console& console, const OutputFormat& format,
                     std::span<const OutputItem> items);

// Free form, for console messages: a new record beginning with one blank, 79 characters of
// room, texts as they stand (split where the room ends), integers in 11 columns (12 after
// another integer; one that does not fit begins the next record). Texts and integers only:
// a real item is a programming error (std::logic_error).
void write_free_form(Console& console, std::span<const OutputItem> items);

}  // namespace saotables
