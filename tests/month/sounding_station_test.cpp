// The station of each sounding, carried within a file and never from one file to the next, and
// the stations a month is tabulated for.
#include "month/sounding_station.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sao/sao_reader.hpp"
#include "support/sounding_records.hpp"

namespace saotables {
namespace {

using testing::records;

StationCode code(const char* text) { return *station_code(text); }

TEST(SoundingStation, ACodeIsCarriedToTheRecordsAfterItInTheSameFileOnly) {
  // File 0: an uncoded record, a coded one, one without group 2, another station's, one more
  // without; file 1 starts without a code although the run's one record still holds group 2.
  const std::string file0 = records({
      {},
      {.system = "DPS-4 012/JI91J, NAME Jicamarca"},
      {},
      {.system = "DPS-4D 933/gr13l, NAME Grahamstown"},
      {},
  });
  const std::string file1 = records({{}, {.system = "IPS-5A /DW41K, NAME Darwin"}});
  const std::vector<std::vector<std::string>> expected{
      {"NOCODE", "JI91J", "JI91J", "GR13L", "GR13L"}, {"NOCODE", "DW41K"}};
  FileStation station;
  auto record = std::make_unique<SaoRecord>();
  const std::string* files[] = {&file0, &file1};
  for (std::size_t file = 0; file < 2; ++file) {
    InputSource input = make_memory_source(*files[file], "A.SAO");
    std::vector<std::string> got;
    while (read_sao_record(input, *record, KeptValues::used_groups) == ReadResult::complete) {
      got.push_back(station_code_text(record_station(station, *record, file)));
    }
    EXPECT_EQ(got, expected[file]) << "file " << file;
  }
}

TEST(SoundingStation, TheStationsAMonthIsTabulatedFor) {
  struct Case {
    const char* what;
    std::vector<StationCode> coded;
    bool uncoded;
    std::vector<StationCode> chosen;
    std::vector<std::string> kept;
    const char* uncoded_as;
  };
  const StationCode a = code("AA11A");
  const StationCode b = code("BB22B");
  const StationCode c3 = code("CC33C");
  const std::vector<Case> cases{
      {"one station", {a}, false, {}, {"AA11A"}, "AA11A"},
      {"uncoded soundings join the one station", {a}, true, {}, {"AA11A"}, "AA11A"},
      {"uncoded alone", {}, true, {}, {"NOCODE"}, "NOCODE"},
      {"two stations and uncoded apart", {a, b}, true, {}, {"AA11A", "BB22B", "NOCODE"}, "NOCODE"},
      {"one of two chosen", {a, b}, true, {b}, {"BB22B"}, "NOCODE"},
      {"uncoded go with their station, left out", {a}, true, {b}, {}, "AA11A"},
      {"NOCODE chosen", {a, b}, true, {StationCode{}}, {"NOCODE"}, "NOCODE"},
      {"three in the order they came", {b, c3, a}, false, {}, {"BB22B", "CC33C", "AA11A"},
       "NOCODE"},
  };
  for (const Case& c : cases) {
    RunStations stations;
    stations.chosen = c.chosen;
    const YearMonth noted{2020, 4};
    for (const StationCode& coded : c.coded) {
      note_station(stations, noted, coded);
      note_station(stations, noted, coded);  // a station noted again is noted once
    }
    if (c.uncoded) note_station(stations, noted, StationCode{});
    ASSERT_NE(month_stations(stations, noted), nullptr) << c.what;
    const MonthStations& month = *month_stations(stations, noted);
    std::vector<std::string> kept;
    for (const StationCode& k : kept_stations(stations, month)) kept.push_back(station_code_text(k));
    EXPECT_EQ(kept, c.kept) << c.what;
    EXPECT_EQ(station_code_text(uncoded_station(month)), c.uncoded_as) << c.what;
  }
}

TEST(SoundingStation, CodesAreFiveLettersOrDigitsInCapitals) {
  EXPECT_EQ(station_code_text(code("ji91j")), "JI91J");
  for (const char* bad : {"", "JI91", "JI91JX", "../..", "JI 1J", "JI-1J"}) {
    EXPECT_FALSE(station_code(bad).has_value()) << bad;
  }
}

// As the user names a station (--code): NOCODE in any case is the station of no code.
TEST(SoundingStation, NoCodeIsNamedNocodeInAnyCase) {
  for (const char* none : {"NOCODE", "nocode", "NoCode"}) {
    const std::optional<StationCode> named = named_station_code(none);
    ASSERT_TRUE(named.has_value()) << none;
    EXPECT_TRUE(named->empty()) << none;
  }
  EXPECT_EQ(station_code_text(*named_station_code("ji91j")), "JI91J");
  for (const char* bad : {"NO CODE", "NOCODES", "N0CODE", "", "JI91"}) {
    EXPECT_FALSE(named_station_code(bad).has_value()) << bad;
  }
  EXPECT_FALSE(station_code("NOCODE").has_value());  // no record's code
}

}  // namespace
}  // namespace saotables
