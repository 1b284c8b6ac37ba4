/*
 * Finds the fields of an output name and fills them in one pass from left to right: a field at the
 * front is replaced, else one character is copied. Text filled in is not scanned again, so a brace
 * in a station's code starts no field.
 */
#include "writing/name_template.hpp"

namespace saotables {

namespace {

constexpr std::string_view kYearField = "{year}";
constexpr std::string_view kMonthField = "{month}";
constexpr std::string_view kStationField = "{station}";

}  // namespace

TemplateFields template_fields(std::string_view name) {
  return {name.find(kYearField) != std::string_view::npos,
          name.find(kMonthField) != std::string_view::npos,
          name.find(kStationField) != std::string_view::npos};
}

std::string fill_output_template(std::string_view name, YearMonth month,
                                 std::string_view station) {
  const std::string text = year_month_text(month);  // "YYYY-MM"
  std::string filled;
  while (!name.empty()) {
    if (name.starts_with(kYearField)) {
      // In "2004-03" the year is the four characters from 0, and the month the two from 5.
      filled.append(text, 0, 4);
      name.remove_prefix(kYearField.size());
    } else if (name.starts_with(kMonthField)) {
      filled.append(text, 5, 2);
      name.remove_prefix(kMonthField.size());
    } else if (!station.empty() && name.starts_with(kStationField)) {
      filled += station;
      name.remove_prefix(kStationField.size());
    } else {
      filled += name.front();
      name.remove_prefix(1);
    }
  }
  return filled;
}

}  // namespace saotables
