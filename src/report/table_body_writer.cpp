/*
 * Fills one row of 25 five-character cells over and over and writes it out after each fill: first
 * for the days, then, after the empty lines, for the statistics. The label is in the first cell
 * and the hours follow. Since the row is reused, whatever a line does not overwrite would show
 * again from the line before.
 */
#include "report/table_body_writer.hpp"

#include <algorithm>
#include <string_view>

#include "report/formatted_write.hpp"
#include "stats/table_cells.hpp"

namespace saotables {

namespace {

// The formats of the body, parsed once.
struct BodyFormats {
  OutputFormat line = parse_output_format("25A5");
  OutputFormat empty_lines = parse_output_format("/ /");
  OutputFormat count = parse_output_format("1X I2 2X");  // day labels and counts
  OutputFormat value = parse_output_format("I3 2A1");
  OutputFormat range = parse_output_format("I3 2X");
};

// Parsed at the first call and shared by later pages; C++ guards this initialization when threads
// meet here. A notation that cannot be parsed throws at that call.
const BodyFormats& body_formats() {
  static const BodyFormats formats;
  return formats;
}

// Index 0 holds the label, so hour 0 is at index 1 and hour 23 at index 24.
TableCell& hour_cell(TableRow& row, int h) { return row[static_cast<std::size_t>(h) + 1]; }

void write_count_cell(TableCell& cell, int number) {
  // One blank, two digits and two blanks fill the five characters: 7 gives "  7  ".
  const std::array items{integer_item(number)};
  write_formatted(cell, body_formats().count, items);
}

// The value, "/" and the letter.
void write_value_cell(TableCell& cell, int value, std::string_view letter) {
  // Three digits and two single characters fill the cell: 45 with the letter F gives " 45/F".
  const std::array items{integer_item(value), text_item("/"), text_item(letter)};
  write_formatted(cell, body_formats().value, items);
}

// Two blanks stand where a value cell has "/" and its letter, so the digits of both line up.
void write_range_cell(TableCell& cell, int range) {
  const std::array items{integer_item(range)};
  write_formatted(cell, body_formats().range, items);
}

void write_row(OutputFile& output, const TableRow& row) {
  std::array<OutputItem, kRowCells> items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The items are views into the row, which must stay unchanged until the write below is done.
    items[i] = text_item(std::string_view(row[i].data(), row[i].size()));
  }
  write_formatted(output, body_formats().line, items);
}

void write_day_line(OutputFile& output, TableRow& row, int day,
                    const CharacteristicMonth& month) {
  write_count_cell(row[0], day);
  for (int h = 0; h < kHourColumns; ++h) {
    TableCell& cell = hour_cell(row, h);
    const DayCell& shown = month.cells[day][h];
    if (shown.shown) {
      write_value_cell(cell, shown.value, std::string_view(&shown.letter, 1));
    } else {
      // Without the blanks the hour would repeat the value of an earlier day.
      cell.fill(' ');
    }
  }
  write_row(output, row);
}

enum class StatisticsForm { value, count, range };

struct StatisticsLine {
  std::string_view label;
  StatisticsRow row;
  StatisticsForm form;
};

// The order of the lines differs from the order of the statistics rows.
constexpr std::array<StatisticsLine, 7> kStatisticsLines{{
    {" Med ", kMedian, StatisticsForm::value},
    {" NO  ", kCount, StatisticsForm::count},
    {" UQ  ", kUpperQuartile, StatisticsForm::value},
    {" LQ  ", kLowerQuartile, StatisticsForm::value},
    {" QR  ", kQuartileRange, StatisticsForm::range},
    {" UD  ", kUpperDecile, StatisticsForm::value},
    {" LD  ", kLowerDecile, StatisticsForm::value},
}};

void write_statistics_line(OutputFile& output, TableRow& row, const StatisticsLine& line,
                           const HourStatistics& statistics, std::string_view letter) {
  // Each label is five characters long, so it replaces the whole day number or label left in the
  // cell; a longer one would run past its end.
  std::copy(line.label.begin(), line.label.end(), row[0].begin());
  for (int h = 0; h < kHourColumns; ++h) {
    TableCell& cell = hour_cell(row, h);
    // The statistics are indexed by column_of_hour, unlike the day cells, which take the hour
    // itself.
    const int value = statistics[line.row][column_of_hour(h)];
    switch (line.form) {
      case StatisticsForm::value:
        write_value_cell(cell, value, letter);
        break;
      case StatisticsForm::count:
        write_count_cell(cell, value);
        break;
      case StatisticsForm::range:
        write_range_cell(cell, value);
        break;
    }
  }
  write_row(output, row);
}

}  // namespace

void clear_row(TableRow& table_row) {
  for (TableCell& cell : table_row) cell.fill(' ');
}

void write_table_body(OutputFile& output, const CharacteristicMonth& month, int days) {
  // A statistic's cell carries "//" when a value with "/" went into the page's statistics.
  const char letter = statistics_letter(month.slash_free);
  TableRow table_row;
  clear_row(table_row);

  // Days count from 1 up to kDays in the month's cells, so a larger count is cut there; zero or
  // less writes no day lines, but the statistics still follow.
  days = std::clamp(days, 0, kDays);
  for (int day = 1; day <= days; ++day) write_day_line(output, table_row, day, month);
  // The two record ends and the end of the write itself make three empty lines.
  write_formatted(output, body_formats().empty_lines, {});
  for (const StatisticsLine& line : kStatisticsLines) {
    write_statistics_line(output, table_row, line, month.statistics,
                          std::string_view(&letter, 1));
  }
}

}  // namespace saotables
