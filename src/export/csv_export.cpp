/*
 * Turns a month's tables, its single soundings and the months' statistics into CSV text. Headers
 * and rows are built separately but walk the same characteristics and the same list of statistics,
 * so their columns agree only while both loops keep the same order. A missing value still gets its
 * commas, which keeps later fields in their columns. Soundings are passed on a day at a time, and
 * statistics of many months are read back one month at a time, so neither needs all its rows in
 * memory.
 */
#include "export/csv_export.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>

#include "core/calendar.hpp"
#include "core/year_month.hpp"
#include "export/characteristic_labels.hpp"
#include "export/record_value.hpp"
#include "export/scaled_number.hpp"
#include "export/text_escape.hpp"

namespace saotables {

namespace {

// The first columns, then per characteristic its value and its letters.
std::string values_header(std::string_view first_columns) {
  const auto& labels = characteristic_labels();
  std::string csv(first_columns);
  for (int k = 1; k <= kCharacteristics; ++k) {
    csv += ',';
    append_csv_field(csv, labels[k].name);
    csv += ',';
    append_csv_field(csv, labels[k].name + "_letters");
  }
  csv += '\n';
  return csv;
}

}  // namespace

std::string hourly_csv(const MonthDescription& description, const MonthTables& tables) {
  const auto& labels = characteristic_labels();
  std::string csv = values_header("date,hour");
  for (int day = 1; day <= tables.days; ++day) {
    const std::string date = iso_date(description, day);
    for (int h = 0; h < kHours; ++h) {
      csv += date;
      csv += ',';
      csv += std::to_string(h);
      for (int k = 1; k <= kCharacteristics; ++k) {
        const DayCell& cell = tables.characteristics[k].cells[day][h];
        csv += ',';
        // The commas are written whether or not the cell is shown, so a hidden cell leaves two
        // empty fields. The letter follows a slash in its field, as in the soundings' rows.
        if (cell.shown) append_scaled(csv, cell.value, labels[k].decimals);
        csv += ',';
        if (cell.shown) append_csv_field(csv, clean_text(std::string{'/', cell.letter}));
      }
      csv += '\n';
    }
  }
  return csv;
}

namespace {

constexpr std::int32_t kNextDayFrom = 235500;  // HHMMSS: from 23:55 a sounding counts for 00 UT
                                               // of the next day

// The date of a sounding filed under `day` at HHMMSS `time`: the day before from 23:55 on.
std::string sounding_date(const MonthDescription& description, int day, std::int32_t time) {
  // A late sounding is filed under the day after it was made, so its date steps back by one. On
  // day 1 this leads into the month before: 235700 filed under 1 March 2024 belongs to 2024-02-29.
  if (time < kNextDayFrom) return iso_date(description, day);
  if (day > 1) return iso_date(description, day - 1);
  const YearMonth before = previous_month(
      {static_cast<std::int16_t>(description.year), static_cast<std::int16_t>(description.month)});
  // The length of the month before is found by way of its first day: that day's number in the year
  // is turned back into a date, which carries month_length. The length is also the number of its
  // last day, leap years included.
  const std::int16_t first = day_of_year_of(before.year, before.month, 1);
  MonthDescription month_before;
  month_before.year = before.year;
  month_before.month = before.month;
  return iso_date(month_before, day_of_year_to_date(before.year, first).month_length);
}

// The soundings of a day in time order: those from 23:55 the day before first.
std::int32_t time_order(std::int32_t time) { return time < kNextDayFrom ? time : time - 240000; }

// The letters column of a sounding's value: the field written for each possible letter, made
// once.
const std::array<std::string, 256>& letters_fields() {
  // Indexed by the letter's byte value, so all 256 are filled. Cleaning and quoting are then done
  // once per possible letter instead of once per value.
  static const std::array<std::string, 256> fields = [] {
    std::array<std::string, 256> made;
    for (int c = 0; c < 256; ++c) {
      append_csv_field(made[static_cast<std::size_t>(c)],
                       clean_text(std::string{'/', static_cast<char>(c)}));
    }
    return made;
  }();
  return fields;
}

void append_two_places(std::string& csv, std::int32_t number) {
  // Writes just the last two digits, so callers need not cut off the higher ones: 142530 / 100 is
  // 1425 and gives "25". The leading zero is kept, so 5 gives "05".
  csv += static_cast<char>('0' + number / 10 % 10);
  csv += static_cast<char>('0' + number % 10);
}

void append_soundings_of_day(std::string& csv, const MonthDescription& description,
                             const MonthStore& store, int day) {
  std::array<int, kSoundingsPerDay> order{};
  // The count is held to the size of order, since the fill and the sort below run over that many
  // entries.
  const int count = std::clamp<int>(store.sounding_count[day], 0, kSoundingsPerDay);
  // Soundings are numbered from 1 in the store while order is filled from index 0, so the entries
  // are 1 to count.
  std::iota(order.begin(), order.begin() + count, 1);
  // Late soundings sort below zero: 235800 becomes -4200 and comes before 000000. The sort is
  // stable, so soundings with the same time stay in the order of their numbers.
  std::stable_sort(order.begin(), order.begin() + count, [&](int a, int b) {
    return time_order(store.sounding_time[day][a]) < time_order(store.sounding_time[day][b]);
  });
  const auto& letters = letters_fields();
  std::optional<std::string> date;
  std::optional<std::string> date_before;  // of the soundings from 23:55 the day before
  for (int i = 0; i < count; ++i) {
    const int n = order[static_cast<std::size_t>(i)];
    const std::int32_t time = store.sounding_time[day][n];
    // A day's rows carry at most two different dates. The reference picks the one that fits, and
    // its text is made when the first such sounding turns up and reused after that.
    std::optional<std::string>& shown = time < kNextDayFrom ? date : date_before;
    if (!shown) shown = sounding_date(description, day, time);
    csv += *shown;
    csv += ',';
    append_two_places(csv, time / 10000);
    csv += ':';
    append_two_places(csv, time / 100);
    csv += ':';
    append_two_places(csv, time);
    for (int k = 1; k <= kCharacteristics; ++k) {
      const float value = store.record_values_kept ? store.record_values[day][n][k] : kNoRecordValue;
      csv += ',';
      // The comma before the value is already written; this one begins the letters field, so both
      // stay empty and the row keeps its length.
      if (std::isnan(value)) {
        csv += ',';
        continue;
      }
      append_record_value(csv, value);
      csv += ',';
      // The cast matters where char is signed: a byte above 127 would otherwise become a negative
      // index.
      csv += letters[static_cast<unsigned char>(store.letters[k][day][n])];
    }
    csv += '\n';
  }
}

}  // namespace

void write_soundings_csv(const MonthDescription& description, const MonthStore& store,
                         const std::function<void(std::string_view)>& write) {
  std::string csv = values_header("date,time");
  // The header is still in csv when the first day is appended, so both go out in the first write.
  // A day without soundings adds no rows.
  for (int day = 1; day <= description.days; ++day) {
    append_soundings_of_day(csv, description, store, day);
    write(csv);
    csv.clear();
  }
  // Text is left here only when the month has no days and the loop did not run; the header is then
  // written alone.
  if (!csv.empty()) write(csv);
}

namespace {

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
    // The callers' lambdas name a reference as their return type, so the statistics are used in
    // place; without it each call would copy them.
    const HourStatistics& statistics = statistics_of(k);
    for (int h = 0; h < kHours; ++h) {
      csv += first_fields;
      append_csv_field(csv, labels[k].name);
      csv += ',';
      append_csv_field(csv, labels[k].unit);
      csv += ',';
      csv += std::to_string(h);
      for (const StatisticsName& column : kStatisticsNames) {
        csv += ',';
        const std::optional<std::int16_t> value = statistic_at(statistics, column.row, h);
        // The comma is out already, so a statistic that is not defined at this hour leaves an
        // empty field.
        if (!value) continue;
        // A count is a plain number of values, not a measurement in table units, so it must not be
        // given decimals: 28 stays 28 where a median of 28 with one decimal reads 2.8.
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
  // No columns come before the characteristic here, so the header and the rows both get an empty
  // beginning; the two must change together.
  std::string csv = statistics_header("");
  append_statistics_rows(csv, "", [&tables](int k) -> const HourStatistics& {
    return tables.characteristics[k].statistics;
  });
  return csv;
}

namespace {

void append_months(std::string& csv, std::span<const MonthOverview> months,
                   const std::string& first_fields) {
  auto statistics = std::make_unique<MonthStatistics>();  // read back a month at a time
  for (const MonthOverview& month : months) {
    *statistics = overview_statistics(month);
    // The beginning of a row has to end with a comma, because the characteristic's name is
    // appended straight after it, as in "2024-03,foF2".
    append_statistics_rows(csv, first_fields + year_month_text(month.month) + ",",
                           [&statistics](int k) -> const HourStatistics& {
                             return (*statistics)[k];
                           });
  }
}

}  // namespace

std::string months_csv(std::span<const MonthOverview> months, CsvHeader header) {
  // With no months this gives the header alone, and with the header left out the rows alone. The
  // parts export_archive writes one after the other therefore join into the same text as a single
  // call for all months.
  std::string csv = header == CsvHeader::written ? statistics_header("month,") : "";
  append_months(csv, months, "");
  return csv;
}

std::string station_months_csv(std::span<const MonthOverview> months, std::string_view station,
                               bool header) {
  std::string csv = header ? statistics_header("station,month,") : "";
  std::string first;
  // The station is free text and may need quoting, so it is turned into a field once and then
  // repeated in front of each row.
  append_csv_field(first, station);
  append_months(csv, months, first + ",");
  return csv;
}

}  // namespace saotables
