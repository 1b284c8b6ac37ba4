// The body of one page: day lines, three empty lines and the seven statistics lines.
#pragma once

#include <array>
#include <cstdint>

#include "report/output_file.hpp"
#include "core/month_store.hpp"
#include "stats/monthly_statistics.hpp"

namespace saotables {

// Five characters of a table line; cell 1 is the label, cell h + 2 the hour h UT.
using TableCell = std::array<char, 5>;
constexpr int kRowCells = 25;
// The line under construction, 125 characters.
using TableRow = std::array<TableCell, kRowCells>;

// Sets every cell of the row to blanks.
void clear_row(TableRow& table_row);

// Writes days_in_month day lines of the characteristic's values (those store.hour_pick chose;
// 0 and values above value_limit blank), three empty lines, and the lines Med, NO, UQ, LQ, QR,
// UD and LD of its statistics, whose value cells end in "//" when slash_free is 0.
void write_table_body(OutputFile& output, const MonthStore& store, const ValueTable& values,
                      const LetterTable& letters, std::int16_t slash_free,
                      std::int16_t value_limit, const HourStatistics& statistics);

}  // namespace saotables
