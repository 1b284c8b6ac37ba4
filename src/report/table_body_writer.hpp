// The body of one page: day lines, three empty lines and the seven statistics lines.
#pragma once

#include <array>
#include <cstdint>

#include "report/output_file.hpp"
#include "stats/month_tables.hpp"

namespace saotables {

// Five characters of a table line; cell 1 is the label, cell h + 2 the hour h UT.
using TableCell = std::array<char, 5>;
constexpr int kRowCells = 25;
// The line under construction, 125 characters.
using TableRow = std::array<TableCell, kRowCells>;

// Sets every cell of the row to blanks.
void clear_row(TableRow& table_row);

// Writes `days` day lines of the characteristic's cells, three empty lines, and the lines Med,
// NO, UQ, LQ, QR, UD and LD of its statistics, whose value cells end in "//" when its
// slash_free is 0.
void write_table_body(OutputFile& output, const CharacteristicMonth& month, int days);

}  // namespace saotables
