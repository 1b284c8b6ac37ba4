/*
 * Builds the CSV exports in memory as whole strings. The hourly table walks days, hours and
 * characteristics directly, while the two statistics tables share one header builder and one row
 * writer and differ only in the leading month column. Separators are written whether or not a
 * value follows, so the columns stay aligned.
 */
#include "export/csv_export.hpp"

#include <optional>
#include <string_view>

#include "export/characteristic_labels.hpp"
#include "export/scaled_number.hpp"
#include "export/text_escape.hpp"

namespace saotables {

// Writes a row for each hour of each day, blank ones included. When the month has no days, only
// the header row comes out.
std::string hourly_csv(const MonthDescription& description, const MonthTables& tables) {
  const auto& labels = characteristic_labels();
  std::string csv = "date,hour";
  for (int k = 1; k <= kCharacteristics; ++k) {
    csv += ',';
    append_csv_field(csv, labels[k].name);
    csv += ',';
    append_csv_field(csv, labels[k].name + "_letters");
  }
  csv += '\n';
  for (int day = 1; day <= tables.days; ++day) {
    const std::string date = iso_date(description, day);
    for (int h = 0; h < kHours; ++h) {
      csv += date;
      csv += ',';
      csv += std::to_string(h);
      for (int k = 1; k <= kCharacteristics; ++k) {
        const DayCell& cell = tables.characteristics[k].cells[day][h];
        csv += ',';
        if (cell.shown) append_scaled(csv, cell.value, labels[k].decimals);
        csv += ',';
        // Rebuilds the two characters after the value, a slash and the letter, then cleans them
        // before quoting, as the letter comes from the data.
        if (cell.shown) append_csv_field(csv, clean_text(std::string{'/', cell.letter}));
      }
      csv += '\n';
    }
  }
  return csv;
}

namespace {

// first_columns must bring its own trailing comma, as "month," does, or be empty.
std::string statistics_header(std::string_view first_columns) {
  std::string csv(first_columns);
  csv += "characteristic,unit,hour";
  for (const StatisticsName& column : kStatisticsNames) {
    csv += ',';
    csv += column.key;
  }
  csv += '\n';
  return csv;
}

// A row per characteristic and hour, each beginning with `first_fields`.
template <typename StatisticsOf>
void append_statistics_rows(std::string& csv, std::string_view first_fields,
                            StatisticsOf statistics_of) {
  const auto& labels = characteristic_labels();
  for (int k = 1; k <= kCharacteristics; ++k) {
    const HourStatistics& statistics = statistics_of(k);
    for (int h = 0; h < kHours; ++h) {
      // Copied as it stands, without quoting, so the caller passes text that is already valid CSV
      // and ends in a comma, such as "2005-03,".
      csv += first_fields;
      append_csv_field(csv, labels[k].name);
      csv += ',';
      append_csv_field(csv, labels[k].unit);
      csv += ',';
      csv += std::to_string(h);
      for (const StatisticsName& column : kStatisticsNames) {
        csv += ',';
        const std::optional<std::int16_t> value = statistic_at(statistics, column.row, h);
        // The comma is already written, so skipping here leaves an empty field, not a missing one.
        if (!value) continue;
        // The count is a plain number; the other rows are in table units and need the decimal
        // point put in.
        if (column.row == kCount) {
          csv += std::to_string(*value);
        } else {
          append_scaled(csv, *value, labels[k].decimals);
        }
      }
      csv += '\n';
    }
  }
}

}  // namespace

std::string statistics_csv(const MonthTables& tables) {
  std::string csv = statistics_header("");
  // The explicit return type makes the lambda return a reference; a deduced one would copy the
  // statistics for each characteristic.
  append_statistics_rows(csv, "", [&tables](int k) -> const HourStatistics& {
    return tables.characteristics[k].statistics;
  });
  return csv;
}

std::string months_csv(std::span<const MonthOverview> months) {
  std::string csv = statistics_header("month,");
  for (const MonthOverview& month : months) {
    // The header is written once above, so no months gives a header alone.
    append_statistics_rows(csv, year_month_text(month.month) + ",",
                           [&month](int k) -> const HourStatistics& { return month.statistics[k]; });
  }
  return csv;
}

}  // namespace saotables
