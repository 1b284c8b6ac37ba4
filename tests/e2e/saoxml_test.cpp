// SAO-XML input through the built program. The generator writes the same soundings as SAO text
// and as SAO-XML; the tables of the XML must be those of the text byte for byte, the text's own
// being checked against worked-out fixtures elsewhere (tests/e2e/fixtures/README.md). Bad
// documents end the run with their report and leave the tables as they were; a cut-off one
// gives the records before the cut; the memory does not grow with the document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/gzip_bytes.hpp"
#include "support/project_paths.hpp"
#include "support/run_binary.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::gzip_bytes;
using testing::ProgramRun;
using testing::run_piped;
using testing::WorkDir;

const std::filesystem::path kGenerator = testing::kProgramDir / "sao_generator";
const std::vector<std::string> kNames{"-q", "--station", "Station", "--system", "Sounder"};

struct SaoXml : ::testing::Test {
  WorkDir dir;

  void SetUp() override {
    if (!std::filesystem::exists(kGenerator)) GTEST_SKIP() << "sao_generator is not built";
  }

  // The generator's month for `options` as name.sao and name.xml.
  void generate(const std::string& name, const std::string& options) {
    const std::string command = "'" + kGenerator.string() + "' " + options + " -o '" +
                                (dir.path / (name + ".sao")).string() + "' --xml '" +
                                (dir.path / (name + ".xml")).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // The tables the program writes for the inputs (with the names given), or "" after a failure.
  std::string tables(const std::vector<std::string>& inputs, ProgramRun* run = nullptr) {
    std::vector<std::string> arguments = kNames;
    arguments.insert(arguments.end(), {"-o", "tables.txt"});
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    std::filesystem::remove(dir.path / "tables.txt");
    const ProgramRun done = run_piped(dir.str(), "", arguments);
    if (run != nullptr) *run = done;
    EXPECT_EQ(done.status, 0) << done.error;
    return dir.exists("tables.txt") ? dir.read("tables.txt") : "";
  }
};

TEST_F(SaoXml, GeneratedMonthsTabulateAsTheirSaoText) {
  struct Case {
    const char* label;
    const char* options;
  };
  const std::vector<Case> cases{
      // Gaps, 5-minute stretches, soundings after 23:55, a record of the next month; edited
      // flags; gaps written as 9999 and as 0; short groups without the distance.
      {"old layout, the example's month", "--preset example"},
      {"old layout, traces", "--cadence 5 --traces --seed 7"},
      // Flags validated and edited, descriptive letters, the distance unset.
      {"SAO-4", "--sao4 --cadence 5 --year 2024 --month 2 --lat -33.9 --lon 18.5"},
      {"SAO-4, every element", "--sao4 --group4 45 --cadence 3 --seed 11"},
      // M(D) and MUF(D) scaled for another distance: the XML has none.
      {"SAO-4, 1500 km", "--sao4 --preset example --distance 1500"},
      {"old layout, 2000 km", "--distance 2000 --cadence 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    generate("month", c.options);
    const std::string text = tables({"month.sao"});
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(tables({"month.xml"}) == text);
    dir.write("month.xml.gz", gzip_bytes(dir.read("month.xml")));
    EXPECT_TRUE(tables({"month.xml.gz"}) == text);
  }
  // The M(D) and MUF(D) pages of a month of another distance are blank, both ways.
  generate("far", "--sao4 --cadence 15 --distance 1500");
  const std::string far = tables({"far.xml"});
  const std::size_t m3000 = far.find("   M3000F2");
  ASSERT_NE(m3000, std::string::npos);
  EXPECT_EQ(far.substr(m3000, far.find("\f", m3000) - m3000).find("//"), std::string::npos);
}

TEST_F(SaoXml, AFolderReadsItsXmlFilesAmongItsSaoFilesInByteOrder) {
  generate("first", "--cadence 30 --month 5");
  generate("second", "--cadence 30 --month 5 --seed 5 --sao4");
  const std::string expected = tables({"first.sao", "second.sao"});
  std::filesystem::create_directory(dir.path / "month");
  dir.write("month/1.sao", dir.read("first.sao"));
  dir.write("month/2_SAO.XML.GZ", gzip_bytes(dir.read("second.xml")));
  dir.write("month/3.xml.bak", "not an input");
  EXPECT_TRUE(tables({"month"}) == expected);
  // Read by its content: a .sao file that holds XML is XML.
  dir.write("month/2_SAO.XML.GZ", dir.read("second.sao"));
  dir.write("month/1.sao", dir.read("first.xml"));
  EXPECT_TRUE(tables({"month"}) == expected);
}

TEST_F(SaoXml, ACutOffDocumentGivesTheRecordsBeforeTheCut) {
  generate("month", "--cadence 60 --traces");
  const std::string xml = dir.read("month.xml");
  // The first 100 records as a whole document, and cut inside the 101st record's traces.
  std::size_t end = 0;
  for (int i = 0; i < 100; ++i) end = xml.find("</SAORecord>\n", end) + 13;
  dir.write("whole.xml", xml.substr(0, end) + "</SAORecordList>\n");
  const std::size_t inside = xml.find("<RangeList", end);
  ASSERT_NE(inside, std::string::npos);
  dir.write("cut.xml", xml.substr(0, inside + 20));
  const std::string expected = tables({"whole.xml"});
  EXPECT_TRUE(tables({"cut.xml"}) == expected);
  // Cut after a record, before the root's end.
  dir.write("cut.xml", xml.substr(0, end));
  EXPECT_TRUE(tables({"cut.xml"}) == expected);
}

// The document's characters (all ASCII) in UTF-16 or UTF-32 of either order, with or without a
// byte order mark.
std::string widened(const std::string& ascii, int width, bool big_endian, bool mark) {
  std::string wide;
  for (const char c : std::string(mark ? "\xFF" : "") + ascii) {
    std::string unit(static_cast<std::size_t>(width), '\0');
    unit[big_endian ? unit.size() - 1 : 0] = c;
    if (c == '\xFF') unit[big_endian ? unit.size() - 2 : 1] = '\xFE';  // the mark U+FEFF
    wide += unit;
  }
  return wide;
}

TEST_F(SaoXml, Utf16DocumentsTabulateAsTheirSaoTextAndUtf32IsReportedPlainly) {
  generate("month", "--sao4 --cadence 15");
  const std::string text = tables({"month.sao"});
  ASSERT_FALSE(text.empty());
  const std::string xml = dir.read("month.xml");
  for (const bool big_endian : {false, true}) {
    for (const bool mark : {false, true}) {
      SCOPED_TRACE(std::string(big_endian ? "big" : "little") +
                   (mark ? "-endian, mark" : "-endian"));
      dir.write("wide.xml", widened(xml, 2, big_endian, mark));
      EXPECT_TRUE(tables({"wide.xml"}) == text);
      dir.write("wide.xml", widened(xml, 4, big_endian, mark));
      const ProgramRun run = run_piped(dir.str(), "", {"-q", "-o", "tables.txt", "wide.xml"});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.error,
                "\r\nsaotables(wide.xml line 1 column 1) : run-time error F6533: READ(wide.xml)\r\n- "
                "XML document not read: it is written in UTF-32 (UTF-8 and UTF-16 are read)\r\n");
    }
  }
}

TEST_F(SaoXml, NamesAndLettersOfTheDataReachThePagesWithoutControlCharacters) {
  dir.write("names.xml",
            "<SAORecord StartTimeUTC=\"2025-09-03 -246 00:00:00\" URSICode=\"AB123\"\n"
            "  StationName=\"Line1&#10;Line2&#x9B;[2J&#x202E;&#x85;\" SourceType=\"Sys&#9;x&#x7F;\">\n"
            "<CharacteristicList><URSI ID=\"00\" Val=\"5.5\" DL=\"&#10;\"/></CharacteristicList>\n"
            "</SAORecord>\n");
  const ProgramRun run = run_piped(dir.str(), "", {"-q", "-o", "tables.txt", "names.xml"});
  ASSERT_EQ(run.status, 0) << run.error;
  const std::string pages = dir.read("tables.txt");
  EXPECT_NE(pages.find(" Line1 Line2 [2J  (AB123)      "), std::string::npos);
  EXPECT_NE(pages.find(" Sys x                         "), std::string::npos);
  EXPECT_NE(pages.find("\r\n  3   55/ "), std::string::npos);  // the letter a blank
  for (const char c : pages) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 || c == '\r' || c == '\n' || c == '\f') << int{byte};
  }
  EXPECT_EQ(pages.find("\xE2\x80\xAE"), std::string::npos);
}

TEST_F(SaoXml, BadDocumentsEndTheRunWithTheirReportAndLeaveTheTables) {
  const std::string head =
      "<?xml version=\"1.0\"?>\n<SAORecordList>\n"
      "<SAORecord StartTimeUTC=\"2025-09-03 -246 00:00:00.000\">\n<CharacteristicList>\n";
  struct Case {
    std::string document;
    std::string report;
  };
  const std::vector<Case> cases{
      {head + "<URSI ID=\"00\" Val=\"5.0\">\n</CharacteristicList>\n",
       "bad.xml line 6 column 22) : run-time error F6530: READ(bad.xml)\r\n- XML not "
       "well-formed: Opening and ending tag mismatch: URSI line 5 and CharacteristicList"},
      {"<Records>\n<SAORecord/>\n</Records>\n",
       "bad.xml line 1 column 1) : run-time error F6531: READ(bad.xml)\r\n- XML root element "
       "not read: <Records> is not SAORecordList or SAORecord"},
      {head + "<URSI ID=\"00\" Val=\"5,0\"/>\n",
       "bad.xml line 5 column 20) : run-time error F6532: READ(bad.xml)\r\n- XML attribute "
       "value is no number: Val=\"5,0\""},
      {"<!DOCTYPE SAORecordList [\n<!ENTITY a \"&b;&b;&b;&b;&b;&b;&b;&b;\">\n]>\n<SAORecordList/>",
       "bad.xml line 2 column 38) : run-time error F6533: READ(bad.xml)\r\n- XML document not "
       "read: it declares an entity (entities are never expanded)"},
  };
  dir.write("tables.txt", "the tables of an earlier run");
  for (const Case& c : cases) {
    dir.write("bad.xml", c.document);
    const ProgramRun run = run_piped(dir.str(), "", {"-q", "-o", "tables.txt", "bad.xml"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, "\r\nsaotables(" + c.report + "\r\n");
    EXPECT_EQ(dir.read("tables.txt"), "the tables of an earlier run");
  }
}

TEST_F(SaoXml, TheMemoryDoesNotGrowWithTheDocument) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine: peak memory tells nothing";
#endif
  generate("small", "--cadence 1440");
  generate("large", "--cadence 3 --traces");  // about 70 MB of XML
  // The least of three runs each: on a busy machine the reading's threads start or not, and a
  // single run's peak varies by more than the margin.
  const auto least_peak = [&](const std::string& input) {
    long least = 0;
    for (int i = 0; i < 3; ++i) {
      ProgramRun ran;
      tables({input}, &ran);
      if (i == 0 || ran.peak_memory_kib < least) least = ran.peak_memory_kib;
    }
    return least;
  };
  const long small = least_peak("small.xml");
  const long large = least_peak("large.xml");
  ASSERT_GT(small, 0);
  EXPECT_LT(large, small + 1024) << "small " << small << " KiB, large " << large << " KiB";
}

TEST_F(SaoXml, TheRealExcerptTabulates) {
  const std::filesystem::path excerpt =
      testing::kRealDataDir / "saoxml" / "millstone-hill-2025-09-03-excerpt.sao.xml";
  if (!std::filesystem::exists(excerpt)) GTEST_SKIP() << "no real SAO-XML file at " << excerpt;
  const std::string pages = tables({excerpt.string()});
  // Worked out from the record of 00:00 UT (filed under day 3, hour 0): its foF2 8.375 MHz,
  // M(D) 2.941, MUF(D) 24.633 MHz, h'F 222.5 km, each with the letter "/" the record gives;
  // the station at 42.6 N, 288.5 E.
  EXPECT_NE(pages.find("Latitude:  42.6   Longitude: 288.5   September, 2025"),
            std::string::npos);
  for (const char* cell : {"\r\n  3   83//", "\r\n  3  294//", "\r\n  3  246//", "\r\n  3  222//"}) {
    EXPECT_NE(pages.find(cell), std::string::npos) << cell;
  }
}

}  // namespace
}  // namespace saotables
