// The SAO-XML reader: what a record gives (stamp, place, the fourteen characteristics and their
// letters), how it is found in the document, blocks of any size, cut-off documents, and every
// kind of bad input with its report.
#include "sao/sao_xml_reader.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/calendar.hpp"
#include "core/run_error.hpp"
#include "sao/field_values.hpp"
#include "support/project_paths.hpp"
#include "support/run_error_of.hpp"

namespace saotables {
namespace {

using testing::run_error_of;

// What the month takes from a record.
struct Taken {
  std::string stamp;  // the stated time as SAO-4 preface characters, "" when none
  std::vector<float> values;  // characteristics 1..14
  std::string letters;        // their letters
  float latitude = 0, longitude = 0, distance = 0;
  std::string station, system;  // as the record states them

  bool operator==(const Taken&) const = default;
};

Taken taken_from(const SaoRecord& record) {
  Taken taken;
  EXPECT_EQ(record.layout, SaoLayout::sao4);
  // The stated time in the characters of an SAO-4 preface: "AA", YYYY DDD MM DD HH MM SS.
  EXPECT_EQ(record.index[3], 0);
  if (const std::optional<SoundingStamp>& t = record.stated_stamp) {
    const CalendarDate date = day_of_year_to_date(t->year, t->day_of_year);
    char text[64];
    std::snprintf(text, sizeof text, "AA%04d%03d%02d%02d%02d%02d%02d", t->year, t->day_of_year,
                  date.month, date.day, t->hour, t->minute, t->second);
    taken.stamp = text;
  }
  EXPECT_GE(record.index[4], 24);
  EXPECT_EQ(record.index[55], 14);
  for (int k = 1; k <= 14; ++k) {
    taken.values.push_back(record.characteristics[k]);
    taken.letters += record.descriptive_letters[k];
  }
  taken.distance = record.characteristics[24];
  taken.latitude = record.constants[3];
  taken.longitude = record.constants[4];
  taken.station = record.stated_station.data();
  taken.system = record.stated_system.data();
  return taken;
}

// Records are kept in the order the sink received them. An exception from the reader passes
// through read_document, so a Reading exists only for a document that was read without an error.
struct Reading {
  std::vector<Taken> records;
  bool names_left = false;  // the record still states names after the reading
};

// Reads the document in blocks of `block` bytes, then ends it.
Reading read_document(std::string_view text, std::size_t block = 65536,
                      std::string_view name = "DATA.XML") {
  // The record and the reading must outlive the reader, which works on the one and calls a sink
  // that refers to the other.
  SaoRecord record;
  Reading reading;
  SaoXmlReader reader(name, record,
                      [&](const SaoRecord& r) { reading.records.push_back(taken_from(r)); });
  // The block size must be at least 1, or the loop would not advance. The last block is shortened
  // to what is left, so 10 bytes in blocks of 7 go in as 7 and 3. An empty text makes no read call
  // and goes straight to finish.
  for (std::size_t at = 0; at < text.size(); at += block) {
    reader.read(std::span(text.data() + at, std::min(block, text.size() - at)));
  }
  reader.finish();
  // The names are looked at after finish, to show that the last record's names do not stay behind
  // in the shared record.
  reading.names_left = record.stated_station[0] != '\0' || record.stated_system[0] != '\0';
  return reading;
}

// Expected numbers go through the field parser instead of being float literals, because the tests
// compare floats exactly. A text that the parser refuses fails the calling test here.
float real(std::string_view text) {
  float value = 0;
  EXPECT_EQ(real_field_value(text.data(), text.data() + text.size(), 0, value), 0);
  return value;
}

// Gives the fourteen values a record has when just the given ones were read; the rest hold the
// fill value 9999. Keys are characteristic numbers from 1, so {3, x} lands in values[2].
std::vector<float> fill_except(std::initializer_list<std::pair<int, float>> given) {
  std::vector<float> values(14, 9999.0F);
  for (const auto& [k, value] : given) values[k - 1] = value;
  return values;
}

// Adds no root element around the record, so the result can be a whole document by itself or be
// placed inside a SAORecordList. The characteristics are inserted as they are, directly before the
// end tag of the list.
std::string record_xml(std::string_view attributes, std::string_view characteristics) {
  return "<SAORecord " + std::string(attributes) + ">\n<CharacteristicList>\n" +
         std::string(characteristics) + "</CharacteristicList>\n</SAORecord>\n";
}

// Day 246 is right for 3 September 2025: 243 days up to the end of August, plus 3. The stamp
// becomes AA, 2025, 246, 0903 and 000730, and the fraction of the second is dropped.
constexpr std::string_view kStampAttribute = R"(StartTimeUTC="2025-09-03 -246 00:07:30.000")";

TEST(SaoXmlReader, ReadsTheFourteenCharacteristicsByIdOrNameWithTheirLetters) {
  // Rows cover both ways to name a characteristic, blanks around a number, an exponent, and two
  // spellings of the quote in h'F. ID 00 comes twice, first with 8.375 and last with 8.4, and the
  // later one must win.
  const std::string list = R"(
<URSI ID="00" Val="8.375" Name="foF2" Units="MHz" QL="/" DL="/" />
<URSI ID="10" Val="4.175" DL="A" />
<URSI ID="03" Val="2.941" Flag="edited" />
<URSI ID="07" Val="24.633" Flag="validated" />
<URSI Name="fmin" Val="2.025" DL="" Flag="edited" />
<URSI Name="foEs" Val=" 3.5 " />
<URSI ID="80" Val="2.0" DL="B" Flag="edited" />
<URSI ID="81" Val="1.9" DL="  " Flag="validated" />
<Modeled Name="foE" Val="7.0" Units="MHz" />
<Custom Name="foE" Val="7.0" Units="MHz" Description="d" />
<URSI ID="99" Val="1.0" Name="foE" />
<URSI ID="20" Val="3.55" Flag="other" />
<URSI ID="51" Val="9" />
<URSI Name="h`F" Val="222.5" />
<URSI Name="h'F2" Val="260" />
<URSI ID="24" Val="95.058" DL=" " />
<URSI ID="34" Val="1e2" />
<URSI ID="00" Val="8.4" />
)";
  const Reading reading = read_document(
      "<SAORecordList>" +
      record_xml(std::string(kStampAttribute) + R"( GeoLatitude="42.6" GeoLongitude="288.5")",
                 list) +
      "</SAORecordList>");
  // An ASSERT, not an EXPECT, because indexing an empty vector below would be undefined.
  ASSERT_EQ(reading.records.size(), 1U);
  const Taken& taken = reading.records[0];
  EXPECT_EQ(taken.stamp, "AA20252460903000730");
  // The last element of a characteristic counts; an unknown ID is not matched by its Name.
  EXPECT_EQ(taken.values,
            (std::vector<float>{real("8.4"), real("4.175"), real("2.941"), real("24.633"),
                                real("2.025"), real("3.5"), real("2.0"), real("1.9"), real("3.55"),
                                real("9"), real("222.5"), real("260"), real("95.058"), real("100")}));
  // A letter in DL is taken even beside a Flag, as in B for ID 80. A DL of blanks gives a blank,
  // and so does the Flag edited or validated without a letter. With neither, or with another Flag,
  // the letter is a slash, as for ID 20.
  EXPECT_EQ(taken.letters, "/A   /B //// /");
  EXPECT_EQ(taken.distance, 9999.0F);  // unset: M(D) and MUF(D) count as 3000 km values
  EXPECT_EQ(taken.latitude, real("42.6"));
  EXPECT_EQ(taken.longitude, real("288.5"));
}

TEST(SaoXmlReader, FindsRecordsUnderEitherRootAndIgnoresWhatTheTablesDoNotUse) {
  const std::string first = record_xml(kStampAttribute, R"(<URSI ID="00" Val="5.0"/>)");
  // Elements in another order, undeclared ones, URSI elements outside the list, a record in
  // an unknown element: none of them change what is read.
  const std::string lenient = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE SAORecordList SYSTEM "http://example.invalid/saoxml.dtd">
<!-- a comment -->
<SAORecordList>
<Header><SAORecord StartTimeUTC="2025-09-03 -246 01:00:00"/></Header>
<SAORecord StartTimeUTC="2025-09-03T00:15:00Z" GeoLatitude="-12.5">
<TraceList><Trace><FrequencyList>1 2 3</FrequencyList></Trace></TraceList>
<URSI ID="10" Val="4.0"/>
<CharacteristicList><URSI ID="00" Val="6.0"/><Other><URSI ID="10" Val="4.0"/></Other>
</CharacteristicList>
<DeclinationAngle Val="x"/>
</SAORecord>
<SAORecord StartTimeUTC="2025-09-03T00:30:00.5Z"/>
</SAORecordList>
)";
  // Here SAORecord is itself the root element, with no list around it.
  const Reading bare = read_document(first);
  ASSERT_EQ(bare.records.size(), 1U);
  EXPECT_EQ(bare.records[0].values, fill_except({{1, real("5.0")}}));

  const Reading reading = read_document(lenient);
  // Two, not three: the record inside Header is not a direct child of the list and is passed over.
  // The DOCTYPE naming an outside DTD is no error either, unlike one that declares an entity.
  ASSERT_EQ(reading.records.size(), 2U);
  EXPECT_EQ(reading.records[0].stamp, "AA20252460903001500");
  // Characteristic 2 stays at 9999 although ID 10 occurs twice, since one element stands beside
  // the CharacteristicList and the other is nested in Other within it.
  EXPECT_EQ(reading.records[0].values, fill_except({{1, real("6.0")}}));
  EXPECT_EQ(reading.records[0].latitude, real("-12.5"));
  EXPECT_EQ(reading.records[1].stamp, "AA20252460903003000");
  // Values and letters are set back to the fill for each record, so the 6.0 of the record before
  // must not show up here.
  EXPECT_EQ(reading.records[1].values, fill_except({}));
  EXPECT_EQ(reading.records[1].letters, std::string(14, '/'));
  // A record without a place keeps the one of the record before.
  EXPECT_EQ(reading.records[1].latitude, real("-12.5"));
}

TEST(SaoXmlReader, TimeStampsOfOtherFormsOrDisagreeingDaysAreUnusable) {
  // The form with T and Z has no day of year, so it is worked out from the date: 29 February 2024
  // is 31 + 29 = 60, written 060, and 1 March is 061. In the other form the stated day must agree.
  // 31 April with day 121 adds up, as April ends on day 120, but is refused because the date does
  // not exist. Second 60 is accepted.
  const std::vector<std::pair<std::string_view, std::string_view>> cases{
      {"2025-09-03 -246 00:07:30.000", "AA20252460903000730"},
      {"2025-09-03 -246 00:07:30", "AA20252460903000730"},
      {" 2024-12-31 -366 23:59:60.999 ", "AA20243661231235960"},
      {"2024-02-29T12:00:10.000Z", "AA20240600229120010"},
      {"2024-03-01T00:00:00Z", "AA20240610301000000"},
      {"2025-01-05 -5 06:00:00", "AA20250050105060000"},  // a day of year not padded
      {"2025-01-05 -05 06:00:00", "AA20250050105060000"},
      {"2025-01-05 -0005 06:00:00", ""},
      {"2025-09-03 -245 00:07:30.000", ""},  // the day of year disagrees with the date
      {"2025-02-29T00:00:00Z", ""},          // no such date
      {"2025-13-01T00:00:00Z", ""},
      {"2025-04-31 -121 00:00:00", ""},
      {"2025-09-03T00:07:30", ""},       // no Z
      {"2025-09-03T00:07:30+00:00", ""},
      {"2025-09-03 00:07:30", ""},       // no day of year
      {"2025-09-03 -246 00:07:30.", ""},  // a point without digits
      {"2025-09-03 -246 0:07:30", ""},
      {"2025/09/03 -246 00:07:30", ""},
      {"", ""},
  };
  for (const auto& [attribute, stamp] : cases) {
    const Reading reading = read_document(
        record_xml("StartTimeUTC=\"" + std::string(attribute) + "\"", ""));
    // An unusable stamp neither drops the record nor ends the reading; the record still reaches
    // the sink, with an empty stamp here.
    ASSERT_EQ(reading.records.size(), 1U) << attribute;
    EXPECT_EQ(reading.records[0].stamp, stamp) << attribute;
  }
  // Hours, minutes and seconds out of range are the month's to refuse, as for SAO text.
  EXPECT_EQ(read_document(record_xml(R"(StartTimeUTC="2025-09-03T24:61:61Z")", ""))
                .records[0]
                .stamp,
            "AA20252460903246161");
}

TEST(SaoXmlReader, GivesTheSameRecordsWhateverTheBlocksWithTheNamesTheyState) {
  // The byte order mark, the declaration and CRLF line ends give small blocks several sequences to
  // cut apart.
  std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<SAORecordList>\r\n";
  // An empty code and a station name of one blank both count as not stated, so the station comes
  // out empty.
  text += record_xml(R"(StartTimeUTC="2025-09-03 -246 00:00:00" URSICode="" StationName=" ")",
                     R"(<URSI ID="00" Val="5.5" DL="D"/>)");
  // With an empty StationName the code alone becomes the station; with both stated, as in the next
  // record, the code follows the name in brackets.
  text += record_xml(R"(StartTimeUTC="2025-09-03 -246 00:15:00" URSICode="AB123"
                        StationName="" SourceType="DPS-4D" GeoLongitude="10.25")",
                     "<URSI ID=\"04\" Val=\"250.5\"/>\r\n<URSI ID='24' Val='105'/>");
  text += record_xml(R"(StartTimeUTC="2025-09-03 -246 00:30:00" URSICode="XY999"
                        StationName="Somewhere" SourceType="Other")",
                     "<URSI ID=\"00\" Val=\"&#x35;.7\"/>");
  text += "</SAORecordList>\r\n";
  const Reading whole = read_document(text);
  ASSERT_EQ(whole.records.size(), 3U);
  // The character reference &#x35; stands for the digit 5, so the value reads as 5.7. References
  // of this kind are resolved, unlike declared entities.
  EXPECT_EQ(whole.records[2].values[0], real("5.7"));
  EXPECT_EQ(whole.records[1].longitude, real("10.25"));
  EXPECT_EQ(whole.records[0].station, "");
  EXPECT_EQ(whole.records[0].system, "");
  EXPECT_EQ(whole.records[1].station, "AB123");
  EXPECT_EQ(whole.records[1].system, "DPS-4D");
  EXPECT_EQ(whole.records[2].station, "Somewhere (XY999)");
  EXPECT_FALSE(whole.names_left);
  // A block of 1 byte splits every tag, reference and multibyte character; 2, 7 and 100 move the
  // cuts to other places. The whole records are compared, names included.
  for (const std::size_t block : {1U, 2U, 7U, 100U}) {
    const Reading in_blocks = read_document(text, block);
    EXPECT_EQ(in_blocks.records, whole.records) << block;
  }
  // A long name keeps its first 120 bytes, not cut inside a character.
  const std::string long_name = std::string(119, 'x') + "\xC3\xA9";
  // The name is 119 + 2 = 121 bytes. Keeping 120 would leave half of the two-byte last character,
  // so the cut falls back to 119.
  EXPECT_EQ(read_document(record_xml("StationName=\"" + long_name + "\"", "")).records[0].station,
            std::string(119, 'x'));
}

TEST(SaoXmlReader, ACutOffDocumentGivesTheRecordsBeforeTheCut) {
  const std::string one = record_xml(kStampAttribute, R"(<URSI ID="00" Val="5.0"/>)");
  const std::string text = "<SAORecordList>\n" + one + one + "</SAORecordList>\n";
  // The search starts at the first end tag, to pass the first record. The blank after the name
  // keeps the pattern from matching SAORecordList.
  const std::size_t second = text.find("<SAORecord ", text.find("</SAORecord>"));
  // Cut anywhere in the second record or its end tag: one record; after it: two.
  for (std::size_t cut = second; cut < text.size(); ++cut) {
    // One byte before the list's end tag is the newline after the second record. A cut there still
    // includes the record's closing bracket, and with that the record counts as complete.
    const std::size_t expected = cut >= text.find("</SAORecordList>") - 1 ? 2 : 1;
    EXPECT_EQ(read_document(text.substr(0, cut)).records.size(), expected) << cut;
  }
  // Cut inside a UTF-8 character, a comment, a CDATA section, the prolog; nothing at all.
  for (const std::string_view cut_text :
       {std::string_view("<SAORecordList><SAORecord StationName=\"\xC3"),
        std::string_view("<SAORecordList><!-- a comm"), std::string_view("<SAORecord><![CDATA[x"),
        std::string_view("<?xml version="), std::string_view("<")}) {
    // The records that were opened here never reach their end tag, so nothing is handed on, and
    // the cut itself raises no error.
    EXPECT_TRUE(read_document(cut_text).records.empty()) << cut_text;
  }
}

struct BadCase {
  std::string_view label;
  std::string text;
  int number;
  std::string_view location;  // after the name
  std::string message;
};

// ` a0="" a1="" ...`, `count` attributes.
std::string many_attributes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"\"";
  return text;
}

TEST(SaoXmlReader, BadInputIsReportedWithItsLineAndColumn) {
  const std::string head = "<SAORecordList>\n<SAORecord>\n<CharacteristicList>\n";
  const std::string kLongLine =
      "<SAORecordList><SAORecord><CharacteristicList>" + std::string(5000, ' ');
  const std::vector<BadCase> cases{
      {"mismatched tag", head + "<URSI ID=\"00\" Val=\"1\">\n</CharacteristicList>", 6530,
       " line 5 column 22",
       "XML not well-formed: Opening and ending tag mismatch: URSI line 4 and CharacteristicList"},
      {"junk after the root", "<SAORecord/>\n<SAORecord/>", 6530, " line 2 column 1",
       "XML not well-formed: Extra content at the end of the document"},
      {"undefined entity", head + "<URSI Val=\"&nbsp;\"/>", 6530, " line 4 column 18",
       "XML not well-formed: Entity 'nbsp' not defined"},
      {"text, not XML", "<SAORecord 1 2 3>\n", 6530, " line 1 column 12",
       "XML not well-formed: error parsing attribute name"},
      {"another root", "<?xml version=\"1.0\"?>\n  <Records><SAORecord/></Records>", 6531,
       " line 2 column 3", "XML root element not read: <Records> is not SAORecordList or SAORecord"},
      {"Val no number", head + "<URSI ID=\"00\"\n  Name=\"foF2\" Val = 'x8.375' />", 6532,
       " line 5 column 22", "XML attribute value is no number: Val=\"x8.375\""},
      {"Val empty", head + "<URSI ID=\"04\" Val=\"\"/>", 6532, " line 4 column 20",
       "XML attribute value is no number: Val=\"\""},
      {"Val with a blank inside", head + "<URSI ID=\"04\" Val=\"2 50\"/>", 6532,
       " line 4 column 20", "XML attribute value is no number: Val=\"2 50\""},
      {"Val too large", head + "<URSI ID=\"04\" Val=\"1e39\"/>", 6104, " line 4 column 20",
       "REAL math overflow: Val=\"1e39\""},
      {"latitude too large", "<SAORecord GeoLatitude=\" -1e40\"/>", 6104, " line 1 column 25",
       "REAL math overflow: GeoLatitude=\" -1e40\""},
      {"tag too long", "<SAORecordList>\n\n  <Other " + std::string(64 << 10, ' ') + "a=\"1\"/>",
       6533, " line 3 column 3",
       "XML document not read: a start tag is longer than 64 KiB (real ones are under 1 KiB)"},
      {"tag too wide", head + " <URSI" + many_attributes(257) + "/>", 6533, " line 4 column 2",
       "XML document not read: a start tag has more than 256 attributes (real ones have a few)"},
      {"latitude no number", "<SAORecord GeoLatitude=\"42.6N\"/>", 6532, " line 1 column 25",
       "XML attribute value is no number: GeoLatitude=\"42.6N\""},
      {"long value cut in the report",
       "<SAORecord GeoLongitude=\"" + std::string(39, '1') + "\xC3\xA9\xC3\xA9\"/>", 6532,
       " line 1 column 26",
       "XML attribute value is no number: GeoLongitude=\"" + std::string(39, '1') + "...\""},
      {"entity declared", "<!DOCTYPE SAORecord [\n <!ENTITY a \"x\">\n]><SAORecord/>", 6533,
       " line 2 column 16",
       "XML document not read: it declares an entity (entities are never expanded)"},
      // Places counted the same however the bytes come, on lines longer than the parser keeps
      // of what it has read, before and inside a value that holds line ends.
      {"Val with line ends after a long line", kLongLine + "<URSI ID=\"04\" Val=\"5\t \n\n x\"/>",
       6532, " line 1 column 5066", "XML attribute value is no number: Val=\"5     x\""},
      {"tag with line ends inside after a long line",
       kLongLine + "<URSI\n ID=\"04\"\r\n\tVal=\"x\"/>", 6532, " line 3 column 7",
       "XML attribute value is no number: Val=\"x\""},
      {"long line of letters of two bytes",
       "<SAORecordList>\n<!--" + std::string(3000, ' ') + "\xC3\xA9" + std::string(3000, ' ') +
           "--><SAORecord GeoLatitude=\"n\"/>",
       6532, " line 2 column 6033", "XML attribute value is no number: GeoLatitude=\"n\""},
      // CR LF line ends broken between blocks anywhere: each CR LF is one line end, for the
      // parser's places as for the reader's.
      {"mismatched tag after CR LF lines",
       "<SAORecordList>\r\n<SAORecord>\r\n<CharacteristicList>\r\n\r\n"
       "<URSI ID=\"00\" Val=\"1\">\r\n</CharacteristicList>",
       6530, " line 6 column 22",
       "XML not well-formed: Opening and ending tag mismatch: URSI line 5 and CharacteristicList"},
      {"Val no number after CR LF lines",
       "<SAORecordList>\r\n<SAORecord>\r\n\r\n<CharacteristicList>\r\n<URSI ID=\"00\"\r\n"
       "  Val=\"x\"/>",
       6532, " line 6 column 8", "XML attribute value is no number: Val=\"x\""},
      {"byte order mark", "\xEF\xBB\xBF<SAORecord GeoLatitude=\"42.6N\"/>", 6532,
       " line 1 column 25", "XML attribute value is no number: GeoLatitude=\"42.6N\""},
      {"byte order mark, lines after", "\xEF\xBB\xBF<Records>\n<SAORecord/>\n</Records>\n", 6531,
       " line 1 column 1", "XML root element not read: <Records> is not SAORecordList or SAORecord"},
  };
  for (const BadCase& bad : cases) {
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{64},
                                    std::size_t{4093}, std::size_t{65536}}) {
      const std::optional<RunError> error =
          run_error_of([&] { read_document(bad.text, block, "month/A.XML"); });
      ASSERT_TRUE(error.has_value()) << bad.label;
      EXPECT_EQ(error->number, bad.number) << bad.label;
      EXPECT_EQ(error->operation, "READ");
      EXPECT_EQ(error->file, "month/A.XML");
      EXPECT_EQ(error->location, "month/A.XML" + std::string(bad.location)) << bad.label;
      EXPECT_EQ(error->message, bad.message) << bad.label;
    }
  }
}

// The line and column of the byte at `at`, counted over the whole text: lines by LF, columns by
// characters (UTF-8 continuation bytes are none), from 1.
std::string place_of(std::string_view text, std::size_t at) {
  long line = 1, column = 1;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return " line " + std::to_string(line) + " column " + std::to_string(column);
}

TEST(SaoXmlReader, ABadValueIsPlacedAsTheWholeTextCountsItWhateverTheLinesAndBlocks) {
  // Lines of every length about what the parser keeps before its place when it lets go of the
  // bytes it has read (tens of bytes), short and long, letters of two and three bytes, tags
  // broken over lines, CR LF; one bad value somewhere; the document fed in blocks of any size.
  std::mt19937 random(20270103);
  const auto pick = [&random](int most) {
    return static_cast<int>(std::uniform_int_distribution<int>(0, most)(random));
  };
  const std::vector<std::string> letters{" ", "a", "\xC3\xA9", "\xE2\x82\xAC", "\t"};
  for (int document = 0; document < 300; ++document) {
    std::string text = "<SAORecordList>\n";
    const int records = 1 + pick(40);
    const int bad = pick(records - 1);
    std::size_t bad_at = 0;
    for (int r = 0; r < records; ++r) {
      std::string filler;
      const int lengths[] = {pick(10), 50 + pick(40), pick(300), 60 + pick(30)};
      for (int i = lengths[pick(3)]; i > 0; --i) filler += letters[pick(4)];
      text += "<!--" + filler + (pick(2) == 0 ? "-->\n" : "-->");
      text += pick(3) == 0 ? "<SAORecord\r\n>" : "<SAORecord>";
      text += std::string(pick(1) * (1 + pick(90)), ' ') + "<CharacteristicList>";
      text += pick(1) == 0 ? "\n" : "";
      text += "<URSI ID=\"04\"" + std::string(pick(2) == 0 ? "\n  " : " ") + "Val=\"";
      if (r == bad) bad_at = text.size();
      text += r == bad ? "x" : "2.5";
      text += "\"/></CharacteristicList></SAORecord>\n";
    }
    text += "</SAORecordList>\n";
    const std::string place = place_of(text, bad_at);
    for (const std::size_t block : {std::size_t{1} + static_cast<std::size_t>(pick(200)),
                                    std::size_t{1} + static_cast<std::size_t>(pick(20000)),
                                    text.size()}) {
      const std::optional<RunError> error = run_error_of([&] { read_document(text, block); });
      ASSERT_TRUE(error.has_value()) << document;
      ASSERT_EQ(error->location, "DATA.XML" + place) << "document " << document << ", blocks of "
                                                      << block << ":\n" << text;
    }
  }
}

TEST(SaoXmlReader, HostileDocumentsEndQuicklyInAnErrorNotInMemory) {
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
  for (int i = 1; i <= 9; ++i) {
    laughs += " <!ENTITY lol" + std::to_string(i) + " \"";
    // Each entity refers ten times to the one before it, and the first to lol. Expanded, lol9
    // would be 10^9 copies of three bytes, about 3 GB.
    for (int j = 0; j < 10; ++j) laughs += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<SAORecord StationName=\"&lol9;\"/>\n";
  // A single attribute of 5 MiB, which would have to be held in memory whole.
  std::string long_tag = "<SAORecord StationName=\"" + std::string(5 << 20, 'a') + "\"/>";
  std::string deep;
  // 200000 start tags without an end tag, to grow the stack of open elements.
  for (int i = 0; i < 200000; ++i) deep += "<SAORecordList>";
  std::string names = "<SAORecordList>";
  // Every element and attribute name is new, 400000 in all, to grow whatever stores names. The
  // nesting stays flat, so depth is not what stops this one.
  for (int i = 0; i < 200000; ++i) names += "<e" + std::to_string(i) + " a" + std::to_string(i) + "=\"\"/>";

  // Pointers, because an initializer list of strings would copy these large texts.
  for (const std::string* text : {&laughs, &long_tag, &deep, &names}) {
    // The clock starts after the texts are built, so only the reading counts towards the limit of
    // one second.
    const auto start = std::chrono::steady_clock::now();
    const std::optional<RunError> error = run_error_of([&] { read_document(*text); });
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    // Just the first 40 characters label a failure, as the texts run to megabytes.
    ASSERT_TRUE(error.has_value()) << text->substr(0, 40);
    EXPECT_EQ(error->number, 6533) << text->substr(0, 40);
    EXPECT_LT(seconds.count(), 1.0);
  }
}

TEST(SaoXmlReader, WhatTheThreadHeldOfTheParserLibraryBeforeAReaderStartedIsNotItsToCount) {
  // A first reader holds as much of libxml2's memory as it may: a great many names, until its
  // bound stops it (as a tree another library built with libxml2 on the thread would hold it).
  SaoRecord record;
  SaoXmlReader first("FIRST.XML", record, [](const SaoRecord&) {});
  first.read(std::string_view("<SAORecordList>"));
  std::optional<RunError> error;
  for (int i = 0; i < 1000000 && !error; i += 1000) {
    std::string names;
    for (int j = i; j < i + 1000; ++j) names += "<e" + std::to_string(j) + "/>";
    error = run_error_of([&] { first.read(names); });
  }
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, 6533);
  // A second reader on the same thread reads its document all the same.
  const Reading reading = read_document(record_xml(kStampAttribute, R"(<URSI ID="00" Val="5"/>)"));
  ASSERT_EQ(reading.records.size(), 1U);
  EXPECT_EQ(reading.records[0].values, fill_except({{1, 5.0F}}));
}

TEST(SaoXmlReader, ARecordSinkThatThrowsEndsTheReadingAndRestartReadsAnotherDocument) {
  SaoRecord record;
  int records = 0;
  SaoXmlReader reader("A.XML", record, [&](const SaoRecord&) {
    // The count goes up before the throw, so the failing record is counted too. The test is for
    // exactly 2, which lets the sink work again after the restart.
    if (++records == 2) throw RunError{6423, "WRITE", "CON", "", "write error"};
  });
  const std::string two = "<SAORecordList><SAORecord/><SAORecord/><SAORecord/></SAORecordList>";
  // The sink's own error must come out of read unchanged, with its number 6423, and the third
  // record must not be delivered.
  const std::optional<RunError> error = run_error_of([&] { reader.read(two); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->number, 6423);
  EXPECT_EQ(records, 2);
  // After an error the same reader, record and sink can be used again under a new file name,
  // without a call of finish in between.
  reader.restart("B.XML");
  // The string_view leaves out the literal's terminating null, which a character array turned into
  // a span would bring along.
  reader.read(std::string_view("<SAORecord/>"));
  reader.finish();
  EXPECT_EQ(records, 3);
  // Restarting also works after a document that was finished normally.
  reader.restart("C.XML");
  const std::optional<RunError> second = run_error_of([&] {
    reader.read(std::string_view("<x/>"));
  });
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->location, "C.XML line 1 column 1");
}

TEST(SaoXmlReader, TellsXmlFromSaoTextByItsFirstByte) {
  const std::vector<std::pair<std::string_view, std::optional<bool>>> cases{
      {"<SAORecordList>", true},   {"\xEF\xBB\xBF<?xml", true}, {" \t\r\n<", true},
      {"\xEF\xBB\xBF \n<a", true}, {"  0  5  0", false},        {"\xEF\xBB<", false},
      {"\xEF\xBB\xBF\xEF\xBB\xBF<", false},
      // Blanks and the byte order mark alone: the bytes after them decide.
      {"", std::nullopt},          {"   \r\n", std::nullopt},  {"\xEF\xBB\xBF", std::nullopt},
      {"\xEF\xBB", std::nullopt},
      // UTF-16 and UTF-32: by a byte order mark, or by "<" in either order.
      {"\xFF\xFE<\0", true},        {"\xFE\xFF\0<", true},      {"\xFF\xFE", true},
      {std::string_view("\0<\0?", 4), true},  {std::string_view("\0\0\xFE\xFF", 4), true},
      {std::string_view("\0\0\0<", 4), true}, {std::string_view("<\0\0\0", 4), true},
      {std::string_view("\0", 1), std::nullopt}, {std::string_view("\0\0\xFE", 3), std::nullopt},
      {"\xFF", false},
  };
  for (const auto& [start, xml] : cases) EXPECT_EQ(starts_as_xml(start), xml) << start;
}

TEST(SaoXmlReader, ReadsTheRealExcerpt) {
  const std::filesystem::path file =
      testing::kRealDataDir / "saoxml" / "millstone-hill-2025-09-03-excerpt.sao.xml";
  // Without the data file the test is skipped, not failed.
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no real SAO-XML file at " << file;
  // Binary mode keeps the bytes as they are, with no change of line ends.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const Reading reading = read_document(text.str(), 4096);
  ASSERT_EQ(reading.records.size(), 2U);
  EXPECT_EQ(reading.records[0].stamp, "AA20252460903000000");
  EXPECT_EQ(reading.records[1].stamp, "AA20252460903175230");
  // Characteristics not named in the excerpt's first record must stay at 9999.
  EXPECT_EQ(reading.records[0].values,
            fill_except({{1, real("8.375")}, {3, real("2.941")}, {4, real("24.633")},
                         {5, real("2.025")}, {7, real("2.025")}, {10, real("9.125")},
                         {11, real("222.500")}, {12, real("222.500")}}));
  // Index 12 is characteristic 13, the one with ID 24.
  EXPECT_EQ(reading.records[1].values[12], real("95.058"));
  // Thirteen slashes and one more make the fourteen letters.
  EXPECT_EQ(reading.records[1].letters, "/////////////" + std::string("/"));
  EXPECT_EQ(reading.records[1].latitude, real("42.6"));
  EXPECT_EQ(reading.records[1].longitude, real("288.5"));
  EXPECT_EQ(reading.records[0].station, "Millstone Hill (MHJ45)");
  EXPECT_EQ(reading.records[1].system, "DPS-4D");
}

}  // namespace
}  // namespace saotables
