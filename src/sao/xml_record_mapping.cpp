#include "sao/xml_record_mapping.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/characteristic_catalogue.hpp"
#include "core/run_error.hpp"
#include "sao/field_values.hpp"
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
    if (cut_) return *this;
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

int xml_number(std::string_view text, float& value) {
  text = xml_trimmed(text);
  if (text.empty() || std::any_of(text.begin(), text.end(), is_xml_blank)) return kErrorXmlNoNumber;
  const int error = real_field_value(text.data(), text.data() + text.size(), 0, value);
  if (error == kErrorRealOverflow) return error;
  return error == 0 ? 0 : kErrorXmlNoNumber;
}

void RecordTag::take(const XmlAttribute& a) {
  if (is_name(a.name, "StartTimeUTC")) {
    stamp = xml_time_stamp(a.value);
  } else if (is_name(a.name, "GeoLatitude") || is_name(a.name, "GeoLongitude")) {
    std::optional<float>& place = is_name(a.name, "GeoLatitude") ? latitude : longitude;
    float value = 0.0F;
    if (xml_number(a.value, value) == 0) {
      place = value;
    } else {
      place.reset();
      if (!no_number) no_number = a;
    }
  } else if (is_name(a.name, "StationName")) {
    station_name = xml_trimmed(a.value);
  } else if (is_name(a.name, "URSICode")) {
    station_code = xml_trimmed(a.value);
  } else if (is_name(a.name, "SourceType")) {
    system = xml_trimmed(a.value);
  }
}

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
    station << (tag.station_name.empty() ? tag.station_code : tag.station_name);
  } else {
    station << tag.station_name << " (" << tag.station_code << ")";
  }
  StatedNameWriter(record.stated_system) << tag.system;
  record.stated_code = station_code(tag.station_code).value_or(StationCode{});
}

void UrsiTag::take(const XmlAttribute& a) {
  if (is_name(a.name, "ID")) {
    id = a.value;
  } else if (is_name(a.name, "Name")) {
    name = a.value;
  } else if (is_name(a.name, "Val")) {
    value = a;
  } else if (is_name(a.name, "DL")) {
    letter = a.value;
  } else if (is_name(a.name, "Flag")) {
    flag = a.value;
  }
}

int UrsiTag::characteristic() const {
  if (id) return characteristic_of_ursi_id(xml_trimmed(*id));
  if (name) return characteristic_of_ursi_name(xml_trimmed(*name));
  return 0;
}

char UrsiTag::descriptive_letter() const {
  if (letter && letter->size() == 1) return (*letter)[0];
  if (flag && (*flag == "edited" || *flag == "validated")) return ' ';
  return '/';
}

void end_xml_record(SaoRecord& record, std::optional<float> latitude,
                    std::optional<float> longitude) {
  if (latitude) record.constants[3] = *latitude;
  if (longitude) record.constants[4] = *longitude;
}

void forget_stated(SaoRecord& record) {
  record.stated_station[0] = '\0';
  record.stated_system[0] = '\0';
  record.stated_stamp.reset();
  record.stated_code = StationCode{};
}

}  // namespace saotables
