// Real SAO-4 files of several stations and sounder programs, run through the built program.
// The expected cells were worked out by hand from the records' own lines (values and
// conversions noted beside each check).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/gzip_bytes.hpp"
#include "support/project_paths.hpp"
#include "support/run_binary.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::ProgramRun;
using testing::run_piped;
using testing::WorkDir;

std::filesystem::path realdata() {
  return testing::kRealDataDir;
}

// The pages of an output file, each as its lines without CR LF.
std::vector<std::vector<std::string>> pages_of(const std::string& bytes) {
  std::vector<std::vector<std::string>> pages;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    const std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line[0] == '\f') pages.emplace_back();
    if (!pages.empty()) pages.back().push_back(line);
    start = end == std::string::npos ? bytes.size() : end + 2;
  }
  return pages;
}

struct Tables {
  ProgramRun run;
  std::vector<std::vector<std::string>> pages;
  int days = 0;

  // The cell of hour h (0..23) in the day line of `day` on page k (1..14).
  std::string cell(int k, int day, int h) const { return line(k, header(k) + day).substr(5 * h + 5, 5); }
  // The cell of hour h in statistics line `row` (0 Med, 1 NO, 2 UQ, 3 LQ, 4 QR, 5 UD, 6 LD).
  std::string statistic(int k, int row, int h) const {
    return line(k, header(k) + days + 3 + row + 1).substr(5 * h + 5, 5);
  }
  static int header(int k) { return k == 14 ? 5 : 4; }
  const std::string& line(int k, int number) const {
    return pages.at(static_cast<std::size_t>(k - 1)).at(static_cast<std::size_t>(number - 1));
  }
};

Tables tables_of(const std::string& file, int days) {
  WorkDir dir;
  Tables tables;
  tables.days = days;
  // The path is longer than a typed file name may be: it comes from the command line.
  tables.run = run_piped(dir.str(), "\nout.txt\nStation\nSystem\n1\n1\n", {(realdata() / file).string()});
  tables.pages = pages_of(dir.read("out.txt"));
  return tables;
}

class RealData : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(realdata())) {
      GTEST_SKIP() << "no real SAO files at " << realdata();
    }
  }
};

TEST_F(RealData, EveryFileGivesFourteenPages) {
  for (const auto& entry : std::filesystem::directory_iterator(realdata())) {
    if (entry.path().extension() != ".sao") continue;
    SCOPED_TRACE(entry.path().filename().string());
    WorkDir dir;
    const ProgramRun run =
        run_piped(dir.str(), "\nout.txt\nStation\nSystem\n1\n1\n", {entry.path().string()});
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(pages_of(dir.read("out.txt")).size(), 14U);
  }
}

TEST_F(RealData, TromsoCellsAndStatistics) {
  // 476 records every 15 minutes, 4 to 8 April 2020; latitude 69.600, longitude 19.200.
  const Tables t = tables_of("tromso-2020-04-04_08-15min.sao", 30);
  ASSERT_EQ(t.run.status, 0) << t.run.error;
  EXPECT_EQ(t.run.output.find("Data for mixed months"), std::string::npos);
  ASSERT_EQ(t.pages.size(), 14U);
  EXPECT_EQ(t.pages[0].size(), 44U);  // 4 header lines, 30 days, 3 empty, 7 statistics
  EXPECT_EQ(t.line(1, 2), "     Station                          Latitude:  69.6   Longitude:  19.2"
                          "       April, 2020");
  // Every flag of elements 1 to 14 is 0 and the file has no letters group: "/" throughout.
  EXPECT_EQ(t.cell(1, 4, 2), "     ");  // 02:00 foF2 9999.000
  EXPECT_EQ(t.cell(1, 5, 2), "     ");  // no sounding from 01:45 to 03:00 on the 5th
  EXPECT_EQ(t.cell(1, 4, 3), " 20//");  // 03:00 foF2 2.050
  EXPECT_EQ(t.cell(1, 8, 2), " 24//");  // 2.400
  EXPECT_EQ(t.cell(1, 8, 3), " 25//");  // 2.550: 2.5499999 + 0.001 gives 25.50
  EXPECT_EQ(t.cell(1, 6, 12), " 45//"); // 12:00 foF2 4.575
  EXPECT_EQ(t.cell(1, 3, 12), "     "); // no data before the 4th
  EXPECT_EQ(t.cell(3, 4, 3), "337//");  // M3000F2 3.374 with element 24 = 3000.000
  EXPECT_EQ(t.cell(4, 4, 3), " 69//");  // MUF3000F2 6.917
  EXPECT_EQ(t.cell(11, 4, 3), "279//"); // h'F 279.000
  // foF2 at 12 UT: 42 43 45 43 42 → sorted 42 42 43 43 45
  const std::vector<std::string> foF2_12{" 43//", "  5  ", " 44//", " 42//", "  2  ", "  0//",
                                         "  0//"};
  // foF2 at 03 UT: 20 (9999 on the 5th) 22 20 25 → sorted 20 20 22 25
  const std::vector<std::string> foF2_03{" 21//", "  4  ", " 23//", " 20//", "  3  ", "  0//",
                                         "  0//"};
  // M3000F2 at 12 UT: 312 329 344 354 319 → sorted 312 319 329 344 354
  const std::vector<std::string> m3000_12{"329//", "  5  ", "349//", "315//", " 34  ", "  0//",
                                          "  0//"};
  for (int row = 0; row < 7; ++row) {
    EXPECT_EQ(t.statistic(1, row, 12), foF2_12[static_cast<std::size_t>(row)]) << row;
    EXPECT_EQ(t.statistic(1, row, 3), foF2_03[static_cast<std::size_t>(row)]) << row;
    EXPECT_EQ(t.statistic(3, row, 12), m3000_12[static_cast<std::size_t>(row)]) << row;
  }
}

TEST_F(RealData, OneRecordOfEachPrefaceKind) {
  struct Case {
    const char* file;
    int days;
    std::string header;  // header line 2 from column 36
    int day, hour, k;
    std::string cell;
  };
  const std::vector<Case> cases{
      // AA, three system lines, 918 heights in group 7: 3 January 2006 00:05, foF2 4.639
      {"bearlake-2006-01-03-0005.sao", 31, "   Latitude:  41.9   Longitude: 248.5     January, 2006",
       3, 0, 1, " 46//"},
      // AA with letters group 55 ("/"): 20 January 2008 07:00, M3000F2 2.874, distance 3000
      {"darwin-2008-01-20-0700.sao", 31, "   Latitude: -12.4   Longitude: 130.9     January, 2008",
       20, 7, 3, "287//"},
      // FE: 2 December 2009 00:00:05, foF2 3.750
      {"boulder-2009-12-02-0000.sao", 31, "   Latitude:  40.0   Longitude: 255.0    December, 2009",
       2, 0, 1, " 37//"},
      // FF with groups 43-56: 5 September 2017 12:45 stands for no hour
      {"grahamstown-2017-09-05-1245.sao", 30, "   September, 2017", 5, 12, 1, "     "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Tables t = tables_of(c.file, c.days);
    ASSERT_EQ(t.run.status, 0) << t.run.error;
    ASSERT_EQ(t.pages.size(), 14U);
    EXPECT_EQ(t.line(1, 2).substr(t.line(1, 2).size() - c.header.size()), c.header);
    EXPECT_EQ(t.pages[0].size(), static_cast<std::size_t>(14 + c.days));
    EXPECT_EQ(t.cell(c.k, c.day, c.hour), c.cell);
    if (c.cell != "     ") {
      EXPECT_EQ(t.statistic(c.k, 0, c.hour), c.cell.substr(0, 3) + "//");
      EXPECT_EQ(t.statistic(c.k, 1, c.hour), "  1  ");
    }
  }
}

// The folder of real files read as a folder, and the Tromsø file gzip-compressed, give the
// tables of the same bytes as one plain file (a temporary one, made by the test).
TEST_F(RealData, TheFolderAndACompressedFileReadAsTheirBytesInOneFile) {
  WorkDir dir;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(realdata())) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".sao") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  ASSERT_GE(names.size(), 2U);
  std::string joined;
  for (const std::string& name : names) joined += WorkDir::read_file(realdata() / name);
  dir.write("joined.sao", joined);
  const std::string tromso = WorkDir::read_file(realdata() / "tromso-2020-04-04_08-15min.sao");
  dir.write("tromso.sao", tromso);
  dir.write("tromso.sao.gz", testing::gzip_bytes(tromso));

  const auto run = [&](const std::string& input, const std::string& output) {
    const ProgramRun result = run_piped(dir.str(), "", {"-o", output, input});
    EXPECT_EQ(result.status, 0) << result.error;
    return dir.read(output);
  };
  const std::string from_folder = run(realdata().string(), "folder.txt");
  EXPECT_EQ(pages_of(from_folder).size(), 14U);
  EXPECT_TRUE(from_folder == run("joined.sao", "joined.txt")) << "folder and joined file differ";
  EXPECT_TRUE(run("tromso.sao.gz", "gz.txt") == run("tromso.sao", "plain.txt"))
      << "gzip and plain file differ";
}

}  // namespace
}  // namespace saotables
