#include "month_columns.hpp"

#include <pybind11/numpy.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/station_code.hpp"
#include "export/characteristic_labels.hpp"
#include "export/record_value.hpp"

namespace saotables::package {

namespace {

double physical(std::int32_t value, int decimals) {
  double divisor = 1.0;
  for (int i = 0; i < decimals; ++i) divisor *= 10.0;
  return value / divisor;  // both exact: the quotient is the decimal's nearest double
}

constexpr double kBlank = std::numeric_limits<double>::quiet_NaN();

py::object position(const std::optional<std::int64_t>& tenths) {
  if (!tenths) return py::none();
  return py::float_(physical(static_cast<std::int32_t>(*tenths), 1));
}

// Puts the object into a slot of an object array, in place of what the slot holds.
void set_object(PyObject*& slot, PyObject* object) {
  Py_INCREF(object);
  Py_XDECREF(slot);
  slot = object;
}

// The texts "/" + letter of the page's cells, each made once.
struct LetterTexts {
  std::array<py::object, 256> texts;
  PyObject* of(char letter) {
    py::object& text = texts[static_cast<unsigned char>(letter)];
    if (!text) text = py::str(std::string{'/', letter});
    return text.ptr();
  }
};

}  // namespace

// Every day and hour of the page: day, hour, and per characteristic its value in its physical
// unit (NaN where the cell is blank) and the two characters after the value (NaN there, as
// pandas reads a missing text).
py::dict hourly_columns(const ReadMonth& month) {
  const auto& labels = characteristic_labels();
  LetterTexts letter_texts;
  const py::float_ blank(kBlank);
  std::unique_ptr<const MonthTables> room;
  const MonthTables& tables = tables_of(month, room);
  const int rows = tables.days * kHours;
  py::array_t<std::int64_t> days(rows), hours(rows);
  auto day_at = days.mutable_unchecked<1>();
  auto hour_at = hours.mutable_unchecked<1>();
  py::dict columns;
  for (int row = 0; row < rows; ++row) {
    day_at(row) = row / kHours + 1;
    hour_at(row) = row % kHours;
  }
  columns["day"] = days;
  columns["hour"] = hours;
  for (int k = 1; k <= kCharacteristics; ++k) {
    py::array_t<double> values(rows);
    auto value_at = values.mutable_unchecked<1>();
    py::array letters(py::dtype("O"), std::vector<py::ssize_t>{rows});
    auto* letter_at = static_cast<PyObject**>(letters.mutable_data());
    for (int row = 0; row < rows; ++row) {
      const DayCell& cell = tables.characteristics[k].cells[row / kHours + 1][row % kHours];
      value_at(row) = cell.shown ? physical(cell.value, labels[k].decimals) : kBlank;
      set_object(letter_at[row], cell.shown ? letter_texts.of(cell.letter) : blank.ptr());
    }
    columns[py::str(labels[k].name)] = values;
    columns[py::str(labels[k].name + "_letters")] = letters;
  }
  return columns;
}

// A row per characteristic and hour: the seven statistics in the physical unit (the count as
// it is), NaN where the hour's count gives no such statistic.
py::dict statistics_columns(const ReadMonth& month) {
  const auto& labels = characteristic_labels();
  std::unique_ptr<const MonthTables> room;
  const MonthTables& tables = tables_of(month, room);
  const int rows = kCharacteristics * kHours;
  py::list names(rows), units(rows);
  py::array_t<std::int64_t> hours(rows);
  auto hour_at = hours.mutable_unchecked<1>();
  for (int row = 0; row < rows; ++row) {
    const int k = row / kHours + 1;
    names[row] = py::str(labels[k].name);
    units[row] = py::str(labels[k].unit);
    hour_at(row) = row % kHours;
  }
  py::dict columns;
  columns["characteristic"] = names;
  columns["unit"] = units;
  columns["hour"] = hours;
  for (const StatisticsName& statistic : kStatisticsNames) {
    if (statistic.row == kCount) {
      py::array_t<std::int64_t> counts(rows);
      auto count_at = counts.mutable_unchecked<1>();
      for (int row = 0; row < rows; ++row) {
        const CharacteristicMonth& cells = tables.characteristics[row / kHours + 1];
        count_at(row) = statistic_at(cells, kCount, row % kHours).value_or(0);
      }
      columns[py::str(statistic.key)] = counts;
      continue;
    }
    py::array_t<double> values(rows);
    auto value_at = values.mutable_unchecked<1>();
    for (int row = 0; row < rows; ++row) {
      const int k = row / kHours + 1;
      const std::optional<std::int16_t> value =
          statistic_at(tables.characteristics[k], statistic.row, row % kHours);
      value_at(row) = value ? physical(*value, labels[k].decimals) : kBlank;
    }
    columns[py::str(statistic.key)] = values;
  }
  return columns;
}

// Every filed sounding in the order of its day: the day it is filed under, its time stamp's
// seconds after midnight of that day (negative for the last five minutes of the day before,
// which count for 00 UT), and per characteristic its value as the record gives it (NaN where it
// gives none), its value as filed (cut to the table unit, as the pages show it, NaN where
// none), both in the physical unit, and its letter (bytes, one per sounding).
py::dict sounding_columns(const ReadMonth& month) {
  const auto& labels = characteristic_labels();
  std::unique_ptr<MonthStore> room;
  const MonthStore& store = store_of(month, room);
  const int days = month.description.days;
  py::ssize_t rows = 0;
  for (int day = 1; day <= days; ++day) rows += store.sounding_count[day];
  py::array_t<std::int64_t> filed_days(rows), seconds(rows);
  auto day_at = filed_days.mutable_unchecked<1>();
  auto second_at = seconds.mutable_unchecked<1>();
  py::ssize_t row = 0;
  for (int day = 1; day <= days; ++day) {
    for (int n = 1; n <= store.sounding_count[day]; ++n, ++row) {
      const std::int32_t time = store.sounding_time[day][n];
      const std::int64_t hour = time / 10000;
      const std::int64_t minute = time / 100 % 100;
      std::int64_t second = hour * 3600 + minute * 60 + time % 100;
      if (hour == 23 && minute > 54) second -= 86400;  // filed under the next day
      day_at(row) = day;
      second_at(row) = second;
    }
  }
  py::dict columns;
  columns["day"] = filed_days;
  columns["seconds"] = seconds;
  for (int k = 1; k <= kCharacteristics; ++k) {
    py::array_t<double> measured(rows), values(rows);
    auto measured_at = measured.mutable_unchecked<1>();
    auto value_at = values.mutable_unchecked<1>();
    std::string letters(static_cast<std::size_t>(rows), ' ');
    row = 0;
    for (int day = 1; day <= days; ++day) {
      for (int n = 1; n <= store.sounding_count[day]; ++n, ++row) {
        const float given = store.record_values[day][n][k];
        measured_at(row) = std::isnan(given) ? kBlank : record_value_number(given);
        const std::int16_t value = store.values[k][day][n];
        value_at(row) = value == kNoValue ? kBlank : physical(value, labels[k].decimals);
        letters[static_cast<std::size_t>(row)] = store.letters[k][day][n];
      }
    }
    columns[py::str(labels[k].name)] = measured;
    columns[py::str(labels[k].name + "_table")] = values;
    columns[py::str(labels[k].name + "_letter")] = py::bytes(letters);
  }
  return columns;
}

py::dict description_of(const ReadMonth& month) {
  const MonthDescription& description = month.description;
  py::dict about;
  about["year"] = description.year;
  about["month"] = description.month;
  about["days"] = description.days;
  about["station"] = description.station;
  about["system"] = description.system;
  about["station_code"] = month.in_hand.station.empty()
                              ? py::object(py::none())
                              : py::object(py::str(station_code_text(month.in_hand.station)));
  about["latitude"] = position(description.latitude_tenths);
  about["longitude"] = position(description.longitude_tenths);
  py::list filed;
  py::dict crowded;
  for (int day = 1; day <= description.days; ++day) {
    filed.append(description.soundings_filed[day]);
    if (month.lost_count[day] > 0) crowded[py::int_(day)] = month.lost_count[day];
  }
  about["soundings_filed"] = filed;
  about["crowded_days"] = crowded;
  about["mixed_months"] = description.left_out.mixed_months;
  about["unusable_time_stamps"] = description.left_out.unusable_time_stamps;
  about["past_last_day"] = description.left_out.past_last_day;
  return about;
}

}  // namespace saotables::package
