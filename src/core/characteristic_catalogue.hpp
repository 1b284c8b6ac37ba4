// The fourteen characteristics in page order, where their values stand in an SAO record and
// how a value becomes the integer of the tables' units.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace saotables {

enum class Substitution : unsigned char { none, above_50, m_factor, muf };

struct Characteristic {
  std::string_view name_text;  // 10 characters, right-justified
  std::string_view unit_text;  // 10 characters, right-justified
  int sao_element;             // element of the scaled characteristics
  float bias;
  float scale_factor;
  Substitution substitution;
  // How an SAO-XML record names it: the ID of its <URSI> element and, for an element without
  // one, its Name (the heights' prime written as a backtick).
  std::string_view ursi_id;
  std::string_view ursi_name;
};

// Entries 1..14; entry 0 is unused.
extern const std::array<Characteristic, 15> kCatalogue;

// The characteristic (1..14) an SAO-XML <URSI> element stands for, by its ID or by its Name
// (which may write the heights' prime as an apostrophe too); 0 for one the tables do not use.
int characteristic_of_ursi_id(std::string_view id);
int characteristic_of_ursi_name(std::string_view name);

// The stored integer of characteristic k for the SAO value x, with d the distance of
// element 24 of the same record. Results outside the 16-bit range store 9999.
std::int16_t convert_value(int k, float x, float d);

}  // namespace saotables
