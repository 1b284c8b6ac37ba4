// How the exports name a characteristic and its unit, read off the catalogue's page texts.
#pragma once

#include <array>
#include <string>

#include "core/month_store.hpp"

namespace saotables {

struct CharacteristicLabel {
  std::string name;        // as on the page: "foF2", "h'F2"
  std::string file_stem;   // portable file name without extension: "foF2", "hF2"
  std::string table_unit;  // the page's unit: "0.1 MHz", "0.01", "1.0 km"
  std::string unit;        // the physical unit: "MHz", "km", "" (the M factor has none)
  int decimals = 0;        // decimals of the table unit: 1, 2, 0
};

// A value in table units written in the physical unit, the unit after it: "5.2 MHz", "2.85".
std::string value_with_unit(const CharacteristicLabel& label, std::int32_t value);

// "MHz", or "no unit" for a characteristic without one.
std::string unit_or_none(const CharacteristicLabel& label);

// Entries 1..14 in page order; entry 0 is unused.
const std::array<CharacteristicLabel, kCharacteristics + 1>& characteristic_labels();

}  // namespace saotables
