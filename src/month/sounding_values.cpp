#include "month/sounding_values.hpp"

#include "core/characteristic_catalogue.hpp"
#include "core/month_store.hpp"

namespace saotables {

namespace {

constexpr int kDistanceElement = 24;
constexpr float kStandardDistance = 3000.0F;
constexpr float kFill = 9999.0F;  // SAO-4: "not given"
constexpr int kFlagsGroup = 41;
constexpr int kDescriptiveLettersGroup = 55;
constexpr int kEditedBit = 1;
constexpr int kValidatedBit = 4;

// The distance the record's M and MUF values are for.
float record_distance(const SaoRecord& record) {
  const int count = record.index[4];
  float distance = count >= kDistanceElement ? record.characteristics[kDistanceElement] : 0.0F;
  // SAO-4 writers that leave the distance unset still give the 3000 km values.
  if (record.layout == SaoLayout::sao4 && distance == kFill) distance = kStandardDistance;
  return distance;
}

// A letter from the data as the pages show it: a control character (C0, DEL, or a byte from
// 0x80 to 0x9F, a C1 control of 8-bit terminals) a blank.
char shown_letter(char letter) {
  const auto byte = static_cast<unsigned char>(letter);
  return byte < 0x20 || (byte >= 0x7f && byte <= 0x9f) ? ' ' : letter;
}

}  // namespace

SoundingRow sounding_row(const SaoRecord& record) {
  SoundingRow row;
  const float distance = record_distance(record);
  for (int k = 1; k <= kCharacteristics; ++k) {
    const int element = kCatalogue[k].sao_element;
    row.values[k] = record.index[4] < element
                        ? kNoValue
                        : convert_value(k, record.characteristics[element], distance);
    row.letters[k] = sounding_letter(record, k);
  }
  return row;
}

float sounding_record_value(const SaoRecord& record, int k) {
  const int element = kCatalogue[k].sao_element;
  if (record.index[4] < element) return kNoRecordValue;
  const float value = record.characteristics[element];
  if (value == kFill) return kNoRecordValue;  // "not given", in either layout
  // An M factor or MUF for another distance than 3000 km is not the characteristic's value.
  const Substitution kind = kCatalogue[k].substitution;
  const bool for_distance = kind == Substitution::m_factor || kind == Substitution::muf;
  return for_distance && record_distance(record) != kStandardDistance ? kNoRecordValue : value;
}

char sounding_letter(const SaoRecord& record, int k) {
  const bool has_flag = record.index[kFlagsGroup] >= k;
  const int flag = has_flag ? record.edit_flags[k] : 0;
  if (record.layout == SaoLayout::sao4) {
    if (record.index[kDescriptiveLettersGroup] >= k) {
      return shown_letter(record.descriptive_letters[k]);
    }
    return (flag & (kEditedBit | kValidatedBit)) != 0 ? ' ' : '/';
  }
  return flag == 1 ? ' ' : '/';
}

}  // namespace saotables
