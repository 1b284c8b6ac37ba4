// The exports' numbers against the printed pages of the same run: every value of hourly.csv
// and every statistic of statistics.csv, turned back into the page cell it must stand for. The
// decimals come from each page's own "in units of" text, not from the program's tables.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "support/csv_table.hpp"
#include "support/table_pages.hpp"

namespace saotables::testing {

// Decimals and physical unit of a page unit text: "0.1 MHz" 1 and "MHz", "1.0 km" 0 and "km".
struct PageUnit {
  int decimals = 0;
  std::string unit;
};

// The text is split at its first blank; without one, all of it is the step and the unit stays
// empty. Only the steps 0.1 and 0.01 set decimals, so "1.0 km" keeps 0.
inline PageUnit page_unit(const std::string& unit_text) {
  PageUnit unit;
  const std::size_t blank = unit_text.find(' ');
  const std::string step = unit_text.substr(0, blank);
  if (blank != std::string::npos) unit.unit = unit_text.substr(blank + 1);
  if (step == "0.1") unit.decimals = 1;
  if (step == "0.01") unit.decimals = 2;
  return unit;
}

// The page integer of an export number written with exactly `decimals` decimals; false when the
// text is not such a number.
inline bool page_integer(const std::string& text, int decimals, long& integer) {
  // The digits are gathered with the point dropped, so the number is never rounded through a
  // floating type: "5.6" with 1 decimal gives 56, "-0.5" gives -5.
  std::string digits;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') digits += text[i++];
  const std::size_t point = text.find('.');
  const std::size_t places = point == std::string::npos ? 0 : text.size() - point - 1;
  // The count of places must match exactly: "5.60" and "5" are both refused where the page has one
  // decimal.
  if (static_cast<int>(places) != decimals) return false;
  for (; i < text.size(); ++i) {
    // Without a point, point is npos and never equals i. A second point is not skipped here and
    // fails the digit test below.
    if (i == point) continue;
    if (text[i] < '0' || text[i] > '9') return false;
    digits += text[i];
  }
  // An empty text or a lone minus sign passes the loop when decimals is 0, and strtol would turn
  // it into 0.
  if (digits.empty() || digits == "-") return false;
  integer = std::strtol(digits.c_str(), nullptr, 10);
  return true;
}

// An integer as the page's Iw field shows it: right-justified, asterisks when too wide.
inline std::string integer_field(long value, int width) {
  std::string text = std::to_string(value);
  // The minus sign counts towards the width: in three columns -12 just fits, while -123 and 1234
  // both become "***".
  if (static_cast<int>(text.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// Returns one message per disagreement, and an empty list when pages and exports agree. A wrong
// page count, unreadable CSV or wrong row count returns at once with a single message, because the
// loops below compute row numbers from these sizes and field() throws on a row that does not
// exist.
inline std::vector<std::string> export_disagreements(const std::string& tables_bytes,
                                                     const std::string& hourly_text,
                                                     const std::string& statistics_text) {
  std::vector<std::string> found;
  const auto note = [&found](const std::string& what) {
    // One systematic error would disagree in nearly every cell, so messages after the twentieth
    // are dropped.
    if (found.size() < 20) found.push_back(what);
  };
  const TablePages pages = TablePages::of(tables_bytes);
  if (pages.pages.size() != 14) return {"tables file has " + std::to_string(pages.pages.size()) + " pages"};
  const CsvTable hourly = read_csv(hourly_text);
  const CsvTable statistics = read_csv(statistics_text);
  if (!hourly.error.empty()) return {"hourly.csv: " + hourly.error};
  if (!statistics.error.empty()) return {"statistics.csv: " + statistics.error};
  const int days = pages.days(1);
  if (hourly.rows.size() != static_cast<std::size_t>(days) * 24) {
    return {"hourly.csv has " + std::to_string(hourly.rows.size()) + " rows for " +
            std::to_string(days) + " days"};
  }
  if (statistics.rows.size() != 14 * 24) {
    return {"statistics.csv has " + std::to_string(statistics.rows.size()) + " rows"};
  }
  // Indexed by the statistic's line on the page, 0 to 6. Slot 1 is the count, which is compared
  // separately and has no name here.
  const std::vector<std::string> value_statistics{"median", "", "upper_quartile",
                                                  "lower_quartile", "quartile_range",
                                                  "upper_decile", "lower_decile"};
  for (int k = 1; k <= 14; ++k) {
    const std::string name = pages.name(k);
    const PageUnit unit = page_unit(pages.unit_text(k));
    const std::string where = name + " ";
    for (int day = 1; day <= days; ++day) {
      for (int h = 0; h < 24; ++h) {
        // Rows run by day, then hour: day 2, hour 3 is row 27. The hour column is checked against
        // this order; hours are 0 to 23 here.
        const std::size_t row = static_cast<std::size_t>((day - 1) * 24 + h);
        const std::string value = hourly.field(row, name);
        const std::string letters = hourly.field(row, name + "_letters");
        const std::string cell = pages.day_cell(k, day, h);
        const std::string at = where + "day " + std::to_string(day) + " hour " + std::to_string(h);
        if (hourly.field(row, "hour") != std::to_string(h)) note(at + ": hour column " + hourly.field(row, "hour"));
        long integer = 0;
        if (value.empty()) {
          // An empty value must stand for a wholly blank cell of five characters, and letters
          // without a value are a disagreement too.
          if (cell != "     " || !letters.empty()) note(at + ": page [" + cell + "], export empty");
        } else if (!page_integer(value, unit.decimals, integer)) {
          // The cell is rebuilt as the integer in three columns followed directly by the exported
          // letters. With one decimal, 5.6 becomes " 56" and then its letters, so a lost or
          // shifted letter shows as well.
          note(at + ": export value " + value + " with other decimals than the page's unit");
        } else if (integer_field(integer, 3) + letters != cell) {
          note(at + ": page [" + cell + "], export " + value + " [" + letters + "]");
        }
      }
    }
    for (int h = 0; h < 24; ++h) {
      // Statistics rows run by characteristic in page order, then hour: the second page's hour 0
      // is row 24.
      const std::size_t row = static_cast<std::size_t>((k - 1) * 24 + h);
      const std::string at = where + "statistics hour " + std::to_string(h);
      if (statistics.field(row, "characteristic") != name || statistics.field(row, "unit") != unit.unit ||
          statistics.field(row, "hour") != std::to_string(h)) {
        note(at + ": row names " + statistics.field(row, "characteristic") + " " +
             statistics.field(row, "unit") + " " + statistics.field(row, "hour"));
        // A row under other names holds another hour's or characteristic's numbers, so comparing
        // them would only add misleading messages.
        continue;
      }
      const std::string count_cell = pages.statistic_cell(k, 1, h);
      // The count stands in columns two and three of a five-character cell, so 9 is "  9  ". The
      // test for an empty field is needed because strtol reads an empty text as 0, which would
      // match a printed 0.
      if (" " + integer_field(std::strtol(statistics.field(row, "count").c_str(), nullptr, 10), 2) + "  " != count_cell ||
          statistics.field(row, "count").empty()) {
        note(at + ": count page [" + count_cell + "], export " + statistics.field(row, "count"));
      }
      const long count = std::strtol(statistics.field(row, "count").c_str(), nullptr, 10);
      for (int line = 0; line < 7; ++line) {
        if (line == 1) continue;
        const std::string value = statistics.field(row, value_statistics[static_cast<std::size_t>(line)]);
        const std::string cell = pages.statistic_cell(k, line, h);
        // The median needs one value, the quartiles and their range three, the deciles ten.
        const long needed = line == 0 ? 1 : line <= 4 ? 3 : 10;
        // The value must be present exactly when the hour has enough values: with a count of 9 the
        // quartiles must be there and the deciles must be empty.
        if (value.empty() != (count < needed)) {
          note(at + " " + value_statistics[static_cast<std::size_t>(line)] + ": export [" + value +
               "] with " + std::to_string(count) + " values");
        }
        long integer = 0;
        if (value.empty()) {
          integer = 0;  // the page prints a statistic the hour does not have as 0
        } else if (!page_integer(value, unit.decimals, integer)) {
          note(at + ": " + value + " with other decimals than the page's unit");
          // No integer was read, so there is nothing to hold against the cell.
          continue;
        }
        // Only the three columns of the number are compared; what follows them in the cell is not
        // looked at.
        if (cell.substr(0, 3) != integer_field(integer, 3)) {
          note(at + " " + value_statistics[static_cast<std::size_t>(line)] + ": page [" + cell +
               "], export " + value);
        }
      }
    }
  }
  return found;
}

}  // namespace saotables::testing
