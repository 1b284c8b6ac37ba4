// What a record gives each characteristic: its value in table units and its letter.
#pragma once

#include <array>
#include <cstdint>

#include "core/month_store.hpp"

#include "sao/sao_record.hpp"

namespace saotables {

// The stored values of characteristics 1..14 (a value the record does not carry is 9999) and
// their letters (sounding_letter), index 0 unused.
struct SoundingRow {
  std::array<std::int16_t, kCharacteristics + 1> values;
  std::array<char, kCharacteristics + 1> letters;
};
SoundingRow sounding_row(const SaoRecord& record);

// The value of characteristic k as the record gives it, in the physical unit (no table unit,
// no substitution); kNoRecordValue where the record gives none (9999 gives none, and so does
// an M factor or MUF for another distance than 3000 km).
float sounding_record_value(const SaoRecord& record, int k);

// The letter of characteristic k: ' ' for an edited (or validated) value, '/' otherwise;
// an SAO-4 record's own descriptive letter where it gives one (a control character a blank).
char sounding_letter(const SaoRecord& record, int k);

}  // namespace saotables
