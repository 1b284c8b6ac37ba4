// Formatted writes: items converted into fields by a format, to the output file, to a cell
// (a fixed-length character variable receiving one record) or to the console. Every write
// begins a new record and ends the record it is in.
#pragma once

#include <span>

#include "report/console.hpp"
#include "report/output_file.hpp"
#include "report/output_format.hpp"
#include "report/output_item.hpp"

namespace saotables {

void FormattedWrite(OutputFile& file, const OutputFormat& format,
                    std::span<const OutputItem> items);
// The cell receives exactly one record; positions not written are blanks. A field that
// would go past the cell's end throws F6600.
void FormattedWrite(std::span<char> cell, const OutputFormat& format,
                    std::span<const OutputItem> items);
void FormattedWrite(Console& console, const OutputFormat& format,
                    std::span<const OutputItem> items);

// Free form, for console messages: a new record beginning with one blank, 79 characters of
// room, texts as they stand, integers in 11 columns (12 after another integer).
void FreeFormWrite(Console& console, std::span<const OutputItem> items);

}  // namespace saotables
