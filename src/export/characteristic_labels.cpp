/*
 * Derives the names, units and decimals used in exports from the catalogue's texts, splitting a
 * unit text such as "0.1 MHz" into its step and its physical unit. The labels are built on the
 * first call of characteristic_labels and shared by reference afterwards.
 */
#include "export/characteristic_labels.hpp"

#include <string_view>

#include "core/characteristic_catalogue.hpp"
#include "core/trimmed_text.hpp"
#include "export/scaled_number.hpp"

namespace saotables {

namespace {

// The places after the point up to the last nonzero digit: "0.1" 1, "0.01" 2, "1.0" 0.
int decimals_of(std::string_view step) {
  const std::size_t point = step.find('.');
  if (point == std::string_view::npos) return 0;
  // In "0.01" the point is at 1 and the last nonzero digit at 3, which gives 2 places. In "1.0"
  // the search stops at the point itself, so the result is 0.
  const std::size_t last = step.find_last_not_of('0');
  return last == std::string_view::npos || last <= point ? 0 : static_cast<int>(last - point);
}

CharacteristicLabel label_of(const Characteristic& entry) {
  CharacteristicLabel label;
  label.name = trimmed(entry.name_text);
  // Apostrophes are dropped for file names, so "h'F2" gets the stem "hF2".
  for (const char c : label.name) {
    if (c != '\'') label.file_stem += c;
  }
  const std::string_view unit_text = trimmed(entry.unit_text);
  label.table_unit = unit_text;
  const std::size_t blank = unit_text.find(' ');
  // Without a blank the whole text is the step, because substr accepts npos as a length, and the
  // unit stays empty.
  const std::string_view step = unit_text.substr(0, blank);
  if (blank != std::string_view::npos) label.unit = trimmed(unit_text.substr(blank));
  label.decimals = decimals_of(step);
  return label;
}

std::array<CharacteristicLabel, kCharacteristics + 1> make_labels() {
  std::array<CharacteristicLabel, kCharacteristics + 1> labels;
  for (int k = 1; k <= kCharacteristics; ++k) labels[k] = label_of(kCatalogue[k]);
  return labels;
}

}  // namespace

const std::array<CharacteristicLabel, kCharacteristics + 1>& characteristic_labels() {
  static const std::array<CharacteristicLabel, kCharacteristics + 1> labels = make_labels();
  return labels;
}

std::string value_with_unit(const CharacteristicLabel& label, std::int32_t value) {
  return scaled_text(value, label.decimals) + (label.unit.empty() ? "" : " " + label.unit);
}

std::string unit_or_none(const CharacteristicLabel& label) {
  return label.unit.empty() ? std::string("no unit") : label.unit;
}

}  // namespace saotables
