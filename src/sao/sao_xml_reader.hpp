// Reads SAO-XML 5.0 documents: the bytes of one document, handed over block by block by the
// caller, give one SaoRecord per <SAORecord> element, in the shape the SAO-4 text reader gives
// it, so that the month files an XML sounding exactly as it files a text one. The reader knows
// nothing of files: it is told the name to put in its reports.
//
// What is read (everything else is ignored, whatever the element order):
// - the root <SAORecordList> holding <SAORecord> elements, or one bare <SAORecord>;
// - of each record: StartTimeUTC ("YYYY-MM-DD -DDD HH:MM:SS.sss" or "YYYY-MM-DDTHH:MM:SS.sssZ",
//   fractions optional and dropped; a stamp of another form, a date that does not exist or a day
//   of year that disagrees with the date leaves the record without a usable stamp),
//   GeoLatitude and GeoLongitude (kept from the record before when absent), and the <URSI>
//   elements of its <CharacteristicList> for the fourteen characteristics, by ID or, without
//   one, by Name: Val as a text REAL field is read, DL or else Flag for the letter. A
//   characteristic without an element is 9999, as SAO-4 fills it; M(D) and MUF(D) count as the
//   3000 km values (the distance element is left unset).
//
// Never read: external entities and DTDs (nothing is fetched); entity declarations are an error,
// so no entity is ever expanded. The parser's memory is bounded (a tag, a nesting or a set of
// names too large for it is an error), so the memory stays small whatever the input.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "input/input_source.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

class SaoXmlReader {
 public:
  // Called once per complete <SAORecord> with the record filled in; it may throw. While it
  // runs, the record states the names the element gives (stated_station: "StationName
  // (URSICode)", or the one of the two that is not empty; stated_system: SourceType).
  using RecordSink = std::function<void(const SaoRecord&)>;

  // `name` is the document's name in error reports; `record` is filled record by record
  // (what a record does not give, such as the latitude, keeps what the records before left).
  SaoXmlReader(std::string_view name, SaoRecord& record, RecordSink sink);
  ~SaoXmlReader();
  SaoXmlReader(const SaoXmlReader&) = delete;
  SaoXmlReader& operator=(const SaoXmlReader&) = delete;

  // Reads the next bytes of the document, handing over every record they complete. A document
  // that is not well-formed, has another root, or a number that is none throws its RunError
  // (READ, the name, its line and column).
  void read(std::span<const char> bytes);

  // The end of the document. A document cut off (inside a record or before its root closes)
  // ends here: the records before the cut have been handed over, the cut one is left out.
  void finish();
  // After finish: the line where a document cut off ended, 0 for a whole document.
  long cut_line() const;

  // Starts over on a new document of another name; the record is kept.
  void restart(std::string_view name);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Whether the bytes at the start of an input are SAO-XML: the first byte that is not a blank
// (space, tab, CR, LF) or part of a UTF-8 byte order mark is "<". Nothing when `start` holds
// blanks only (and the byte order mark): the bytes after them decide.
std::optional<bool> starts_as_xml(std::span<const char> start);

// Reads the SAO-XML document that the source holds, from its next byte to its end, handing
// every record to `take`. The reader's errors name the source. Returns the line where the
// document ends when it is cut off before its root closes, else 0.
long read_xml_document(InputSource& source, SaoRecord& record,
                       const SaoXmlReader::RecordSink& take);

}  // namespace saotables
