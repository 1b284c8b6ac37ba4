// How an SAO-XML record becomes the SaoRecord the SAO-4 text reader would fill: what its
// <SAORecord> start tag and the <URSI> elements of its <CharacteristicList> give, attribute by
// attribute. Knows nothing of the parser: the reader hands over the attributes and reports what is
// no number.
#pragma once

#include <optional>
#include <string_view>

#include "sao/sao_record.hpp"

namespace saotables {

struct XmlAttribute {
  const char* name;  // NUL-ended
  std::string_view value;
};

// The value of a number attribute, read as a text REAL field without implied decimals: 0 and the
// value, kErrorXmlNoNumber when it is none (empty, blanks inside, or what the field reader
// refuses), or kErrorRealOverflow when it is beyond single precision.
int xml_number(std::string_view text, float& value);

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

// What an <URSI> element gives; the attribute values point into the parser's buffer.
struct UrsiTag {
  std::optional<XmlAttribute> value;                       // Val
  std::optional<std::string_view> id, name, letter, flag;  // ID, Name, DL, Flag
  void take(const XmlAttribute& attribute);
  // The characteristic (1..14) by ID or, without one, by Name; 0 for one the tables do not use.
  int characteristic() const;
  // DL when it is one character, else " " for an edited or validated Flag, else "/".
  char descriptive_letter() const;
};

// The record's place, where its tag gave one (else what the records before left), the names and
// stamp stated only while it is handed on.
void end_xml_record(SaoRecord& record, std::optional<float> latitude,
                    std::optional<float> longitude);
void forget_stated(SaoRecord& record);

}  // namespace saotables
