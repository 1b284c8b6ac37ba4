/*
 * Turns the attributes of a record's start tag and of its <URSI> elements into the fields of a
 * SaoRecord. RecordTag gathers the start tag, begin_xml_record resets the record from it, and
 * end_xml_record adds the place. UrsiTag answers which characteristic an element gives and with
 * which letter. The same record is used again and again, so what is not reset here carries over to
 * the next one.
 */
#include "sao/xml_record_mapping.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/characteristic_catalogue.hpp"
#include "core/run_error.hpp"
#include "sao/xml_number.hpp"
#include "sao/xml_text.hpp"
#include "sao/xml_time_stamp.hpp"

namespace saotables {

namespace {

constexpr int kLastElement = 24;      // the distance element: characteristics 1..24 are set
constexpr float kFill = 9999.0F;      // SAO-4's "not given"
constexpr int kCharacteristics = 14;  // the tables' characteristics: group-4 elements 1..14
constexpr int kStampEntry = 3;        // the index entry of group 3, the SAO-4 preface

// Writes a stated name piece by piece: its first kStatedNameLength bytes, not cut inside a UTF-8
// character, NUL-ended.
class StatedNameWriter {
 public:
  explicit StatedNameWriter(std::array<char, kStatedNameLength + 1>& to) : to_(to) {
    to_[0] = '\0';
  }
  StatedNameWriter& operator<<(std::string_view text) {
    // Once a piece was cut, later ones are dropped, so no " (" follows a shortened name.
    if (cut_) return *this;
    // text[room] is the first byte left out. If it is a continuation byte, its character began
    // earlier, so the cut moves back to that lead byte: with room for 1 byte, a two-byte character
    // is left out whole.
    std::size_t room = static_cast<std::size_t>(kStatedNameLength) - size_;
    if (text.size() > room) {
      while (room > 0 && is_continuation(text[room])) --room;
      text = text.substr(0, room);
      cut_ = true;
    }
    if (!text.empty()) std::memcpy(to_.data() + size_, text.data(), text.size());
    size_ += text.size();
    to_[size_] = '\0';
    return *this;
  }

 private:
  std::array<char, kStatedNameLength + 1>& to_;
  std::size_t size_ = 0;
  bool cut_ = false;
};

}  // namespace

void RecordTag::take(const XmlAttribute& a) {
  switch (a.kind) {
    case XmlName::start_time:
      stamp = xml_time_stamp(a.value);
      break;
    case XmlName::latitude:
    case XmlName::longitude: {
      std::optional<float>& place = a.kind == XmlName::latitude ? latitude : longitude;
      float value = 0.0F;
      if (xml_number(a.value, value) == 0) {
        place = value;
      } else {
        // A place that is no number counts as not given; only the first such attribute is kept for
        // the report.
        place.reset();
        if (!no_number) no_number = a;
      }
      break;
    }
    case XmlName::station_name:
      station_name = xml_trimmed(a.value);
      break;
    case XmlName::station_code:
      station_code = xml_trimmed(a.value);
      break;
    case XmlName::system:
      system = xml_trimmed(a.value);
      break;
    default:
      break;
  }
}

// Latitude and longitude are not touched here, so those of the record before stay until
// end_xml_record.
void begin_xml_record(SaoRecord& record, const RecordTag& tag) {
  record.layout = SaoLayout::sao4;
  record.index[kStampEntry] = 0;  // no preface: the time is the stated one
  record.stated_stamp = tag.stamp;
  record.index[4] = kLastElement;
  std::fill(&record.characteristics[1], &record.characteristics[kLastElement] + 1, kFill);
  record.index[41] = 0;
  record.index[55] = kCharacteristics;
  std::fill(&record.descriptive_letters[1], &record.descriptive_letters[kCharacteristics] + 1, '/');
  StatedNameWriter station(record.stated_station);
  if (tag.station_name.empty() || tag.station_code.empty()) {
    // With both empty, this writes the empty code and the stated station stays empty.
    station << (tag.station_name.empty() ? tag.station_code : tag.station_name);
  } else {
    station << tag.station_name << " (" << tag.station_code << ")";
  }
  StatedNameWriter(record.stated_system) << tag.system;
  record.stated_code = station_code(tag.station_code).value_or(StationCode{});
}

// Tests the data pointer, not the length: an ID given as "" still counts as given, and Name is
// then not looked at.
int UrsiTag::characteristic() const {
  if (const std::string_view id = of(XmlName::id); id.data() != nullptr) {
    return characteristic_of_ursi_id(xml_trimmed(id));
  }
  if (const std::string_view name = of(XmlName::name); name.data() != nullptr) {
    return characteristic_of_ursi_name(xml_trimmed(name));
  }
  return 0;
}

// A DL that is empty or longer than one byte is passed over and Flag decides: DL="" with
// Flag="edited" gives a blank.
char UrsiTag::descriptive_letter() const {
  const std::string_view letter = of(XmlName::letter);
  const std::string_view flag = of(XmlName::flag);
  if (letter.size() == 1) return letter[0];
  if (flag == "edited" || flag == "validated") return ' ';
  return '/';
}

void end_xml_record(SaoRecord& record, std::optional<float> latitude,
                    std::optional<float> longitude) {
  if (latitude) record.constants[3] = *latitude;
  if (longitude) record.constants[4] = *longitude;
}

// The names are NUL-ended, so clearing the first byte empties them; the characteristics and the
// place stay.
void forget_stated(SaoRecord& record) {
  record.stated_station[0] = '\0';
  record.stated_system[0] = '\0';
  record.stated_stamp.reset();
  record.stated_code = StationCode{};
}

}  // namespace saotables
