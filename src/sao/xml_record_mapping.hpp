// How an SAO-XML record becomes the SaoRecord the SAO-4 text reader would fill: what its
// <SAORecord> start tag and the <URSI> elements of its <CharacteristicList> give, attribute by
// attribute. Knows nothing of the parser: the reader hands over the attributes and reports what is
// no number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sao/sao_record.hpp"

namespace saotables {

// The attribute names the mapping reads: of the <SAORecord> start tag, then of <URSI>.
enum class XmlName : std::uint8_t {
  start_time,
  latitude,
  longitude,
  station_name,
  station_code,
  system,
  id,
  name,
  value,
  letter,
  flag,
  other,  // a name the mapping does not read
};
inline constexpr std::array<std::string_view, 11> kXmlNames{
    "StartTimeUTC", "GeoLatitude", "GeoLongitude", "StationName", "URSICode", "SourceType",
    "ID",           "Name",        "Val",          "DL",          "Flag"};
// The names of each tag, as a range of XmlName.
inline constexpr XmlName kFirstRecordName = XmlName::start_time;
inline constexpr XmlName kFirstUrsiName = XmlName::id;

struct XmlAttribute {
  XmlName kind;      // which of the names read it is
  const char* name;  // NUL-ended
  std::string_view value;
};

// What a <SAORecord> start tag gives; the attribute values point into the parser's buffer.
struct RecordTag {
  std::optional<SoundingStamp> stamp;                   // StartTimeUTC, when of a form that is read
  std::optional<float> latitude, longitude;             // GeoLatitude, GeoLongitude
  std::optional<XmlAttribute> no_number;                // the first of them that is none
  std::string_view station_name, station_code, system;  // trimmed
  void take(const XmlAttribute& attribute);
};

// Sets the record up as a record of this tag: SAO-4's layout, its stamp and stated names
// ("StationName (URSICode)", or the one of the two that is not empty; SourceType), every
// characteristic 9999 with the letter "/" until an element gives it.
void begin_xml_record(SaoRecord& record, const RecordTag& tag);

// What an <URSI> element gives; the attribute values point into the parser's buffer. A value the
// element does not give has no data (nullptr), where one given empty has.
class UrsiTag {
 public:
  void take(const XmlAttribute& attribute) {
    const auto at = static_cast<std::size_t>(attribute.kind) - kFirst;
    given_ |= 1U << at;
    texts_[at] = {attribute.value.data(), attribute.value.size()};
  }
  std::string_view value() const { return of(XmlName::value); }  // Val
  // The characteristic (1..14) by ID or, without one, by Name; 0 for one the tables do not use.
  int characteristic() const;
  // DL when it is one character, else " " for an edited or validated Flag, else "/".
  char descriptive_letter() const;

 private:
  static constexpr auto kFirst = static_cast<std::size_t>(kFirstUrsiName);
  std::string_view of(XmlName name) const {
    const auto at = static_cast<std::size_t>(name) - kFirst;
    return (given_ >> at & 1U) != 0 ? std::string_view(texts_[at].data, texts_[at].size)
                                    : std::string_view();
  }
  // ID, Name, Val, DL, Flag, and last what no name read gives: each set where its bit in given_
  // is, and left unset otherwise (a tag is read for every <URSI> element, and most give a few).
  struct Text {
    const char* data;
    std::size_t size;
  };
  unsigned given_ = 0;
  std::array<Text, static_cast<std::size_t>(XmlName::other) - kFirst + 1> texts_;
};

// The record's place, where its tag gave one (else what the records before left), the names and
// stamp stated only while it is handed on.
void end_xml_record(SaoRecord& record, std::optional<float> latitude,
                    std::optional<float> longitude);
void forget_stated(SaoRecord& record);

}  // namespace saotables
