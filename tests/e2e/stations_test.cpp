// Many stations in one run: every table is one station's. The real files of five stations, two
// of them re-stamped or re-coded into the month of a third, written per station with
// {station} must give each station's months exactly as a run over its files alone; without
// {station} the month of two stations is refused; --code keeps one station; each month is named
// by its own records; files without a code join the one station of their month. The expected
// bytes are those of runs over one station's files, whose tables the other tests check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/project_paths.hpp"
#include "support/run_binary.hpp"
#include "support/sounding_records.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::records;
using testing::run_piped;
using testing::WorkDir;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

void write(const WorkDir& dir, const std::string& name, const std::string& bytes) {
  fs::create_directories((dir.path / name).parent_path());
  std::ofstream(dir.path / name, std::ios::binary) << bytes;
}

// Every file below the folder, by its path relative to it, with its bytes.
std::map<std::string, std::string> files_below(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).string()] = WorkDir::read_file(entry.path());
    }
  }
  return files;
}

// The station line of every page: the line of the heading that gives the position.
std::vector<std::string> station_lines(const std::string& tables) {
  std::vector<std::string> lines;
  for (std::size_t at = tables.find("Latitude:"); at != std::string::npos;
       at = tables.find("Latitude:", at + 1)) {
    const std::size_t line = tables.rfind('\n', at) + 1;
    lines.push_back(tables.substr(line, tables.find('\n', line) - line));
  }
  return lines;
}

class StationsTest : public ::testing::Test {
 protected:
  WorkDir dir;
  ProgramRun run(const std::vector<std::string>& arguments) {
    return run_piped(dir.str(), "", arguments);
  }
};

// The real files, one folder per station, and two stations more in Grahamstown's September
// 2017: Tromso's day re-stamped to 5 September 2017 (with its own code) and Grahamstown's record
// re-coded as a station ZZ99Z.
bool make_network(const WorkDir& dir) {
  const fs::path real = testing::kRealDataDir;
  if (!fs::exists(real / "grahamstown-2017-09-05-1245.sao")) return false;
  const std::map<std::string, std::string> stations{
      {"BL841", "bearlake-2006-01-03-0005.sao"}, {"BC840", "boulder-2009-12-02-0000.sao"},
      {"DW41K", "darwin-2008-01-20-0700.sao"},   {"GR13L", "grahamstown-2017-09-05-1245.sao"},
      {"TR169", "tromso-2020-04-04_08-15min.sao"}};
  for (const auto& [code, file] : stations) {
    write(dir, "net/" + code + "/" + file, WorkDir::read_file(real / file));
  }
  const std::string tromso = WorkDir::read_file(real / stations.at("TR169"));
  write(dir, "net/TR169/tromso-2017.sao", replaced(tromso, "FF20200950404", "FF20172480905"));
  const std::string grahamstown = WorkDir::read_file(real / stations.at("GR13L"));
  write(dir, "net/ZZ99Z/elsewhere.sao",
            replaced(grahamstown, "/GR13L, NAME Grahamstown", "/ZZ99Z, NAME Elsewhere  "));
  return true;
}

TEST_F(StationsTest, EachStationsMonthsAreThoseOfItsFilesAlone) {
  if (!make_network(dir)) GTEST_SKIP() << "../shared/realdata is missing";
  const ProgramRun network = run({"-q", "-r", "--each-month", "-o", "all/{station}/{year}-{month}.txt",
                                  "--export", "web", "net"});
  ASSERT_EQ(network.status, 0) << network.error;
  const std::map<std::string, std::string> all = files_below(dir.path / "all");
  EXPECT_EQ(all.size(), 7U);  // five stations' months, and TR169 and ZZ99Z in 2017-09
  for (const std::string code : {"BL841", "BC840", "DW41K", "GR13L", "TR169", "ZZ99Z"}) {
    SCOPED_TRACE(code);
    const ProgramRun alone = run({"-q", "-r", "--each-month", "-o", "alone/" + code + "/{year}-{month}.txt",
                                  "--export", "alone-web/" + code, "net/" + code});
    ASSERT_EQ(alone.status, 0) << alone.error;
    const std::map<std::string, std::string> own = files_below(dir.path / "alone" / code);
    for (const auto& [name, bytes] : own) {
      EXPECT_TRUE(all.count(code + "/" + name) == 1 && all.at(code + "/" + name) == bytes)
          << name << " differs from the run over the station's files alone";
      for (const std::string& line : station_lines(bytes)) {
        EXPECT_NE(line.find(code), std::string::npos) << line;
      }
    }
    // The station's exports and overview are those of its files alone, in web/CODE.
    const auto exports = files_below(dir.path / "alone-web" / code);
    const auto network_exports = files_below(dir.path / "web" / code);
    EXPECT_EQ(exports.size(), network_exports.size());
    for (const auto& [name, bytes] : exports) {
      if (name.ends_with(".csv")) {
        EXPECT_TRUE(network_exports.count(name) == 1 && network_exports.at(name) == bytes) << name;
      }
    }
  }
}

// The network's overview in web/: a row per station (names as the records give them, checked
// against the files' group 1 and 2 lines by hand), months.csv the stations' own months.csv
// each after its code, the page linking every station's overview.
TEST_F(StationsTest, TheNetworksOverviewTakesEveryStationsOwnOverview) {
  if (!make_network(dir)) GTEST_SKIP() << "../shared/realdata is missing";
  const ProgramRun network = run({"-q", "-r", "--each-month", "-o", "t/{station}/{year}-{month}.txt",
                                  "--export", "web", "net"});
  ASSERT_EQ(network.status, 0) << network.error;
  EXPECT_EQ(dir.read("web/stations.csv"),
            "station,name,system,latitude,longitude,first_month,last_month,months,soundings\r\n"
            "BC840,BC840,DGS-256 140,40.0,255.0,2009-12,2009-12,1,1\r\n"
            "BL841,BL841,DYNASONDE,41.9,248.5,2006-01,2006-01,1,1\r\n"
            "DW41K,Darwin (DW41K),IPS-5A,-12.4,130.9,2008-01,2008-01,1,1\r\n"
            "GR13L,Grahamstown (GR13L),DPS-4D 933,-33.3,26.5,2017-09,2017-09,1,1\r\n"
            "TR169,TR169,DPS-4 204,69.6,19.2,2017-09,2020-04,2,952\r\n"
            "ZZ99Z,Elsewhere (ZZ99Z),DPS-4D 933,-33.3,26.5,2017-09,2017-09,1,1\r\n");
  std::string months;
  for (const std::string code : {"BC840", "BL841", "DW41K", "GR13L", "TR169", "ZZ99Z"}) {
    const std::string own = dir.read("web/" + code + "/months.csv");
    const std::size_t body = own.find('\n') + 1;
    if (months.empty()) months = "station," + own.substr(0, body);
    for (std::size_t at = body; at < own.size(); at = own.find('\n', at) + 1) {
      months += code + "," + own.substr(at, own.find('\n', at) + 1 - at);
    }
    EXPECT_NE(dir.read("web/index.html").find("href=\"" + code + "/index.html\""), std::string::npos);
    EXPECT_NE(dir.read("web/map.svg").find(">" + code + "</text>"), std::string::npos);
  }
  EXPECT_TRUE(dir.read("web/months.csv") == months) << "months.csv differs";
  EXPECT_TRUE(fs::exists(dir.path / "web" / "foF2.svg"));
  // One station alone has no network: its overview is in web/CODE only.
  const ProgramRun one = run({"-q", "-r", "--each-month", "-o", "u/{station}/{year}-{month}.txt",
                              "--export", "one", "net/GR13L"});
  ASSERT_EQ(one.status, 0) << one.error;
  EXPECT_FALSE(fs::exists(dir.path / "one" / "index.html"));
  EXPECT_TRUE(fs::exists(dir.path / "one" / "GR13L" / "index.html"));
}

TEST_F(StationsTest, AMonthOfTwoStationsIsRefusedWithoutStation) {
  if (!make_network(dir)) GTEST_SKIP() << "../shared/realdata is missing";
  write(dir, "old.txt", "old\n");
  const std::string report =
      "\r\nsaotables(net) : run-time error: 2017-09 holds soundings of 3 stations (GR13L, TR169, "
      "ZZ99Z), whose tables are never mixed: put {station} in the --output name to write each "
      "station's months, or choose one with --code\r\n";
  const std::vector<std::vector<std::string>> runs{
      {"-q", "-r", "--each-month", "-o", "m/{year}-{month}.txt", "--export", "web", "net"},
      {"-q", "-r", "--month", "2017-09", "-o", "old.txt", "net"},
      {"-q", "-r", "--each-month", "net"},
      {"-q", "-r", "-o", "old.txt", "net/GR13L", "net/ZZ99Z", "net/TR169"},
  };
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const ProgramRun refused = run(arguments);
    EXPECT_EQ(refused.status, 1);
    if (arguments[3] == "net") {  // standard output: one station's months
      EXPECT_NE(refused.error.find("standard output takes one station's months, and the inputs "
                                   "hold soundings of 2 stations (BL841, DW41K) from 2008-01 on"),
                std::string::npos) << refused.error;
    } else if (arguments.back() == "net") {
      EXPECT_EQ(refused.error, report);
    } else {
      EXPECT_NE(refused.error.find("2017-09 holds soundings of 3 stations (GR13L, ZZ99Z, TR169)"),
                std::string::npos) << refused.error;
    }
    EXPECT_EQ(refused.output, "");
    EXPECT_FALSE(dir.exists("m"));
    EXPECT_FALSE(dir.exists("web"));
    EXPECT_EQ(dir.read("old.txt"), "old\n");
  }
  // Six stations, at most five named.
  for (const std::string code : {"AA11A", "BB22B", "CC33C"}) {
    write(dir, "net/" + code + "/x.sao",
              replaced(WorkDir::read_file(dir.path / "net/ZZ99Z/elsewhere.sao"), "/ZZ99Z,", "/" + code + ","));
  }
  const ProgramRun six = run({"-q", "-r", "--month", "2017-09", "net"});
  EXPECT_NE(six.error.find("holds soundings of 6 stations (AA11A, BB22B, CC33C, GR13L, TR169 and 1 more)"),
            std::string::npos) << six.error;
}

TEST_F(StationsTest, CodeKeepsTheChosenStationsAndCountsTheOthers) {
  if (!make_network(dir)) GTEST_SKIP() << "../shared/realdata is missing";
  const ProgramRun grahamstown = run({"-q", "net/GR13L"});
  ASSERT_EQ(grahamstown.status, 0);
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"-r", "--code", "gr13l", "net"},
                                              {"-r", "--code", "GR13L", "--month", "2017-09", "net"},
                                              {"-r", "--code", "GR13L", "--each-month", "net"}}) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const ProgramRun chosen = run(arguments);
    ASSERT_EQ(chosen.status, 0) << chosen.error;
    EXPECT_TRUE(chosen.output == grahamstown.output);
    EXPECT_NE(chosen.error.find("soundings of other stations left out"), std::string::npos)
        << chosen.error;
  }
  const ProgramRun two = run({"-q", "-r", "--code", "ZZ99Z", "--code", "TR169", "--each-month",
                              "-o", "m/{station}-{year}-{month}.txt", "net"});
  ASSERT_EQ(two.status, 0) << two.error;
  EXPECT_EQ(dir.names("m"), (std::vector<std::string>{"TR169-2017-09.txt", "TR169-2020-04.txt",
                                                      "ZZ99Z-2017-09.txt"}));
  const ProgramRun wrong = run({"--code", "GR-13", "net"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.error.find("--code given 'GR-13', which is no station code"), std::string::npos);
}

// Old-layout records of 2005: January's name nothing, March's name Marchville; February's
// file gives no code at all and joins the one station of its month.
TEST_F(StationsTest, EachMonthIsNamedByItsOwnStationsRecords) {
  const std::string marchville = "DPS-4 012/MA123, NAME Marchville";
  write(dir, "in/a.sao", records({{.doy = 10}, {.doy = 11}}) +
                            records({{.doy = 70, .system = marchville}, {.doy = 71}}));
  write(dir, "in/b.sao", records({{.doy = 72, .hh = 13, .fof2 = 7.7}}));
  const auto station_of = [](const std::string& tables) {
    const std::vector<std::string> lines = station_lines(tables);
    return lines.empty() ? std::string("?") : lines.front().substr(0, 35);
  };
  const std::string blank(35, ' ');
  const std::string named = "     Marchville (MA123)" + std::string(12, ' ');
  const ProgramRun files = run({"-q", "--each-month", "-o", "m/{year}-{month}.txt", "in"});
  ASSERT_EQ(files.status, 0) << files.error;
  EXPECT_EQ(station_of(dir.read("m/2005-01.txt")), blank);
  EXPECT_EQ(station_of(dir.read("m/2005-03.txt")), named);
  const ProgramRun january = run({"-q", "--month", "2005-01", "in"});
  EXPECT_EQ(station_of(january.output), blank);
  EXPECT_TRUE(january.output == dir.read("m/2005-01.txt"));
  const ProgramRun out = run({"-q", "--each-month", "in"});
  EXPECT_EQ(station_of(out.output), blank);
  EXPECT_TRUE(out.output == dir.read("m/2005-01.txt") + dir.read("m/2005-03.txt"));
  // b.sao names no station: its March sounding is Marchville's, as in a run of one station.
  const ProgramRun apart = run({"-q", "--each-month", "-o", "s/{station}-{year}-{month}.txt", "in"});
  ASSERT_EQ(apart.status, 0) << apart.error;
  EXPECT_EQ(dir.names("s"), (std::vector<std::string>{"MA123-2005-03.txt", "NOCODE-2005-01.txt"}));
  EXPECT_TRUE(dir.read("s/MA123-2005-03.txt") == dir.read("m/2005-03.txt"));
  EXPECT_NE(dir.read("m/2005-03.txt").find("77"), std::string::npos);
}

// An input without a code that is left out in part (it ends inside a record) is listed where
// its soundings went: with the one coded station of its month, which they join once every
// input is read, or with the station of no code where its month has two coded stations.
TEST_F(StationsTest, AnInputWithoutACodeIsListedWithTheStationItsSoundingsJoin) {
  const std::string cut = records({{.doy = 73, .hh = 14}});
  const std::string uncoded = records({{.doy = 72, .hh = 13}});
  const long cut_line = std::count(uncoded.begin(), uncoded.end(), '\n') + 1;
  const std::string row = "in/b.sao," + std::to_string(cut_line) + ",,,ends inside a record\n";
  const std::string header = "file,line,column,error,report\n";
  struct Case {
    bool second_station;  // a second coded station in March
    std::string joined;   // the station b.sao's March is tabulated for
  };
  for (const Case& c : {Case{false, "MA123"}, Case{true, "NOCODE"}}) {
    SCOPED_TRACE(c.joined);
    fs::remove_all(dir.path / "in");
    fs::remove_all(dir.path / "web");
    fs::remove_all(dir.path / "s");
    write(dir, "in/a.sao", records({{.doy = 10, .system = "DPS-4 012/JA456, NAME Janville"},
                                    {.doy = 11}}));
    write(dir, "in/b.sao", uncoded + cut.substr(0, cut.size() / 2));
    write(dir, "in/c.sao", records({{.doy = 70, .system = "DPS-4 012/MA123, NAME Marchville"},
                                    {.doy = 71}}));
    if (c.second_station) {
      write(dir, "in/d.sao", records({{.doy = 74, .system = "DPS-4 012/ZZ99Z, NAME Elsewhere"}}));
    }
    const ProgramRun kept = run({"-q", "-k", "--each-month", "-o", "s/{station}-{year}-{month}.txt",
                                 "--export", "web", "in"});
    ASSERT_EQ(kept.status, 3) << kept.error;
    EXPECT_TRUE(dir.exists("s/" + c.joined + "-2005-03.txt")) << kept.error;
    EXPECT_EQ(dir.read("web/left-out.csv"), header + row);
    std::vector<std::string> stations{"JA456", "MA123"};
    if (c.second_station) stations.insert(stations.end(), {"NOCODE", "ZZ99Z"});
    for (const std::string& station : stations) {
      SCOPED_TRACE(station);
      const std::string list = station == c.joined ? header + row : header;
      EXPECT_EQ(dir.read("web/" + station + "/left-out.csv"), list);
      const std::string month = station == "JA456" ? "2005-01" : "2005-03";
      EXPECT_EQ(dir.read("web/" + station + "/" + month + "/left-out.csv"), list);
    }
  }
}

}  // namespace
}  // namespace saotables
