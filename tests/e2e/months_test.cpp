// Chosen months and a whole archive in one run: the month a first sounding at 23:56 on a
// month's last day makes (both ways of running), --month among other months, --each-month
// against --month byte for byte on a generated archive of fifteen months across two year
// boundaries (a nested tree, a flat folder, one file), a failure in the middle, the usage
// errors, GNU parallel over the months, and the real Tromso files split by day into a tree.
// Expected tables of tests/e2e/fixtures/months/ were made by oracle.py (fixtures README).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/project_paths.hpp"
#include "support/run_binary.hpp"
#include "support/run_command.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::run_command;
using testing::run_piped;
using testing::shell_word;
using testing::WorkDir;

const fs::path kMonthFixtures = testing::kFixturesDir / "months";
const fs::path kGenerator = testing::kProgramDir / "sao_generator";

const std::vector<std::string> kNames{"--station", "Example Station", "--system", "DPS-4",
                                      "--scaling", "1",               "--editing", "1"};

std::vector<std::string> with_names(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kNames.begin(), kNames.end());
  return arguments;
}

// Runs the generator with these options; false (and a failure) when it does not run.
bool generate(const std::vector<std::string>& options) {
  std::string command = shell_word(kGenerator.string());
  for (const std::string& option : options) command += " " + shell_word(option);
  const testing::CommandRun run = run_command(command);
  EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
  return run.status == 0;
}

std::string read(const fs::path& file) { return WorkDir::read_file(file); }

void write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Every file below the folder, by its path relative to it, with its bytes.
// A month's page without its links that lead on.
std::string without_leads(std::string page) {
  const std::size_t start = page.find("<nav class=\"leads\">");
  if (start != std::string::npos) page.erase(start, page.find("</nav>", start) + 6 - start);
  return page;
}

std::map<std::string, std::string> files_below(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = read(entry);
  }
  return files;
}

struct MonthsTest : ::testing::Test {
  WorkDir dir;
  void SetUp() override {
    if (!fs::exists(kGenerator)) GTEST_SKIP() << "sao_generator is not built";
  }
  ProgramRun run(const std::vector<std::string>& arguments, const std::string& answers = "") {
    return run_piped(dir.str(), answers, arguments);
  }
};

TEST_F(MonthsTest, AFirstSoundingAt2356OnTheLastDayOfMarchMakesAprilBothWays) {
  const fs::path march = dir.path / "march";
  ASSERT_TRUE(generate({"--preset", "example", "--year", "2020", "--month", "3", "--cadence", "60",
                        "--folder", march.string()}));
  ASSERT_TRUE(generate({"--preset", "example", "--year", "2020", "--month", "4", "--cadence", "60",
                        "-o", (dir.path / "april.sao").string()}));
  const std::string last_of_march = read(march / "GN000_2020091235600.SAO");
  dir.write("input.sao", last_of_march + dir.read("april.sao") + last_of_march);
  const std::string expected = read(kMonthFixtures / "boundary-tables.txt");

  const ProgramRun dialogue = run({}, read(kMonthFixtures / "answers.txt"));
  EXPECT_EQ(dialogue.status, 0) << dialogue.error;
  EXPECT_TRUE(dir.read("output.txt") == expected) << "the dialogue's tables differ";
  EXPECT_EQ(dialogue.output, read(kMonthFixtures / "boundary-console.txt"));

  const ProgramRun options = run(with_names({"-q", "-o", "options.txt", "input.sao"}));
  EXPECT_EQ(options.status, 0) << options.error;
  EXPECT_TRUE(dir.read("options.txt") == expected) << "the options run's tables differ";
  // --month of the same month: the same tables, the March soundings counted as April's.
  const ProgramRun chosen = run(with_names({"--month", "2020-04", "-o", "chosen.txt", "input.sao"}));
  EXPECT_EQ(chosen.status, 0) << chosen.error;
  EXPECT_TRUE(dir.read("chosen.txt") == expected) << "the --month run's tables differ";
}

TEST_F(MonthsTest, AChosenMonthLeavesTheOthersOutWithOneLine) {
  const std::vector<std::vector<std::string>> months{
      {"--year", "2019", "--month", "12", "--lat", "10", "--lon", "20"},
      {"--year", "2020", "--month", "1", "--lat", "30", "--lon", "40", "--seed", "5"},
      {"--year", "2020", "--month", "2", "--lat", "50", "--lon", "60", "--seed", "6"}};
  std::string input;
  for (std::vector<std::string> options : months) {
    const fs::path file = dir.path / "month.sao";
    options.insert(options.begin(), {"--preset", "example", "--cadence", "60", "-o", file.string()});
    ASSERT_TRUE(generate(options));
    input += read(file);
  }
  dir.write("three.sao", input);
  const std::string expected = read(kMonthFixtures / "three-2020-01-tables.txt");

  // A template with folders: made where missing.
  const ProgramRun chosen =
      run(with_names({"--month", "2020-01", "-o", "out/{year}/t-{month}.txt", "three.sao"}));
  EXPECT_EQ(chosen.status, 0) << chosen.error;
  EXPECT_TRUE(dir.read("out/2020/t-01.txt") == expected) << "the tables differ";
  // December's file ends on 1 January 00:00 UT, as January's begins: a time stamp read twice.
  EXPECT_EQ(chosen.error, "2020-01: 1 sounding repeats a time stamp already read\r\n" +
                              read(kMonthFixtures / "three-2020-01-console.txt"));
  const ProgramRun quiet = run(with_names({"-q", "--month", "2020-01", "three.sao"}));
  EXPECT_EQ(quiet.status, 0);
  EXPECT_TRUE(quiet.output == expected) << "the tables on standard output differ";
  EXPECT_EQ(quiet.error, "");
}

// Fifteen months: November 2019 to December 2020 at 60 minutes, one file per sounding, each
// month's last day ending at 23:56 (the example preset), which is the next month's, so that
// January 2021 holds one sounding. As a tree YYYY/DDD/, one flat folder and one file.
struct Archive {
  fs::path tree, flat, file;
  std::vector<std::string> months;  // YYYY-MM, oldest first
};

Archive make_archive(const fs::path& root) {
  Archive archive{root / "tree", root / "flat", root / "archive.sao", {}};
  for (int i = 0; i < 14; ++i) {
    const int year = 2019 + (i + 10) / 12;
    const int month = (i + 10) % 12 + 1;
    if (!generate({"--preset", "example", "--year", std::to_string(year), "--month",
                   std::to_string(month), "--cadence", "60", "--lat", std::to_string(60 + i),
                   "--seed", std::to_string(100 + i), "--folder", archive.flat.string()})) {
      return archive;
    }
    archive.months.push_back(std::to_string(year) + (month < 10 ? "-0" : "-") +
                             std::to_string(month));
  }
  archive.months.push_back("2021-01");
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(archive.flat)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::ofstream whole(archive.file, std::ios::binary);
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();  // GN000_YYYYDDDHHMMSS.SAO
    const fs::path day = archive.tree / name.substr(6, 4) / name.substr(10, 3);
    fs::create_directories(day);
    fs::copy_file(file, day / name);
    whole << read(file);
  }
  return archive;
}

TEST_F(MonthsTest, EveryMonthIsWhatItsOwnRunWritesFromATreeAFolderAndAFile) {
  const Archive archive = make_archive(dir.path);
  ASSERT_EQ(archive.months.size(), 15U);
  // Each month on its own, tables and exports.
  fs::create_directories(dir.path / "alone");
  for (const std::string& month : archive.months) {
    const ProgramRun alone = run(with_names({"-q", "--month", month, "-o", "alone/" + month + ".txt",
                                             "--export", "alone-export/" + month,
                                             archive.flat.string()}));
    ASSERT_EQ(alone.status, 0) << month << alone.error;
  }
  const std::map<std::string, std::string> tables = files_below(dir.path / "alone");
  const std::map<std::string, std::string> exports = files_below(dir.path / "alone-export");
  ASSERT_EQ(tables.size(), 15U);

  for (const auto& [form, input, recursive] :
       {std::tuple{"tree", archive.tree, true}, std::tuple{"flat", archive.flat, false},
        std::tuple{"file", archive.file, false}}) {
    SCOPED_TRACE(form);
    const std::string out = std::string("out-") + form;
    std::vector<std::string> arguments{"-o", out + "/{year}-{month}.txt", "--export",
                                       out + "-export", input.string()};
    if (recursive) arguments.insert(arguments.begin(), "-r");
    arguments.insert(arguments.begin(), "--each-month");
    const ProgramRun each = run(with_names(arguments));
    ASSERT_EQ(each.status, 0) << each.error;
    EXPECT_EQ(each.error, "");  // every sounding counts for a month of its own
    EXPECT_TRUE(files_below(dir.path / out) == tables) << "the months' tables differ";
    std::map<std::string, std::string> each_exports = files_below(dir.path / (out + "-export"));
    std::map<std::string, std::string> overview;
    for (auto it = each_exports.begin(); it != each_exports.end();) {
      if (it->first.find('/') == std::string::npos) {
        overview.insert(*it);
        it = each_exports.erase(it);
      } else {
        ++it;
      }
    }
    // The same files, byte for byte, but for the links of a month's page that lead on: in the
    // archive to the overview and to the month before and after where there is one.
    ASSERT_EQ(each_exports.size(), exports.size());
    for (const auto& [name, bytes] : exports) {
      ASSERT_EQ(each_exports.count(name), 1U) << name;
      if (!name.ends_with("/index.html")) {
        EXPECT_TRUE(each_exports.at(name) == bytes) << name << " differs";
        continue;
      }
      const std::string month = name.substr(0, 7);
      const std::string& page = each_exports.at(name);
      EXPECT_NE(page.find("<a href=\"../index.html\">"), std::string::npos) << name;
      // The months follow each other, from 2019-11 to 2021-01.
      const auto at = std::find(archive.months.begin(), archive.months.end(), month);
      const std::string before = at == archive.months.begin() ? "2019-10" : *(at - 1);
      const std::string after = at + 1 == archive.months.end() ? "2021-02" : *(at + 1);
      EXPECT_EQ(page.find("<a href=\"../" + before + "/index.html\">") != std::string::npos,
                before != "2019-10") << name;
      EXPECT_EQ(page.find("<a href=\"../" + after + "/index.html\">") != std::string::npos,
                after != "2021-02") << name;
      EXPECT_EQ(without_leads(page), without_leads(bytes)) << name << " differs";
    }
    // months.csv, left-out.csv, index.html, a plot and a plot of curves per characteristic
    ASSERT_EQ(overview.size(), 31U);
    // months.csv: every month's statistics.csv after its month.
    std::string months_csv;
    for (const std::string& month : archive.months) {
      std::istringstream rows(exports.at(month + "/statistics.csv"));
      std::string row;
      std::getline(rows, row);
      if (months_csv.empty()) months_csv = "month," + row + "\n";
      while (std::getline(rows, row)) months_csv += month + "," + row + "\n";
    }
    EXPECT_TRUE(overview.at("months.csv") == months_csv) << "months.csv differs";
    for (const std::string& month : archive.months) {
      EXPECT_NE(overview.at("index.html").find("href=\"" + month + "/index.html\""),
                std::string::npos)
          << month;
    }
  }

  // Standard output: one month after another, oldest first (2019's days: November and
  // December; January 2020, whose only soundings are those from 23:56 on 31 December, is not
  // written, and one line says so; --month still tabulates it).
  const std::string year = (archive.tree / "2019").string();
  const ProgramRun months = run(with_names({"--each-month", "-r", year}));
  ASSERT_EQ(months.status, 0) << months.error;
  std::string one_after_another;
  for (const std::string month : {"2019-11", "2019-12", "2020-01"}) {
    const ProgramRun alone = run(with_names({"-q", "-r", "--month", month, year}));
    ASSERT_EQ(alone.status, 0) << alone.error;
    if (month != std::string("2020-01")) one_after_another += alone.output;
  }
  EXPECT_TRUE(months.output == one_after_another) << "the months on standard output differ";
  EXPECT_EQ(months.error, "2020-01 not written: its only soundings are from 23:55 on the last "
                          "day of 2019-12, which count for its first day\r\n");
}

// November 2019 to February 2020 at 60 minutes, one file per sounding in one folder; March
// holds the last sounding of February.
std::vector<std::string> make_four_months(const fs::path& folder) {
  std::vector<std::string> months;
  for (const auto& [year, month] : {std::pair{2019, 11}, {2019, 12}, {2020, 1}, {2020, 2}}) {
    if (!generate({"--preset", "example", "--year", std::to_string(year), "--month",
                   std::to_string(month), "--cadence", "60", "--folder", folder.string()})) {
      return {};
    }
    months.push_back(std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month));
  }
  months.push_back("2020-03");
  return months;
}

TEST_F(MonthsTest, AFailureInTheMiddleKeepsTheMonthsNotYetWrittenAsTheyWere) {
  const std::vector<std::string> months = make_four_months(dir.path / "in");
  ASSERT_EQ(months.size(), 5U);
  for (const std::string& month : months) write(dir.path / "out" / (month + ".txt"), "old\n");
  const ProgramRun november = run({"-q", "--month", "2019-11", "in"});
  // A damaged file on 15 January 2020 (day 15): November is complete (January is two months
  // on) and written; December is written when February begins, which the reading never meets.
  write(dir.path / "in" / "GN000_2020015120000.SAO", "a damaged record\n");
  const ProgramRun failed = run({"--each-month", "-o", "out/{year}-{month}.txt", "in"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.error.find("in/GN000_2020015120000.SAO line 1"), std::string::npos)
      << failed.error;
  EXPECT_TRUE(dir.read("out/2019-11.txt") == november.output) << "November is not replaced";
  for (const std::string month : {"2019-12", "2020-01", "2020-02", "2020-03"}) {
    EXPECT_EQ(dir.read("out/" + month + ".txt"), "old\n") << month;
  }
  std::vector<std::string> names = dir.names("out");
  EXPECT_EQ(names.size(), 5U);  // no new file left behind
  // The report as ever, then what the failure leaves.
  EXPECT_TRUE(failed.error.ends_with(
      "\r\nThe month file written is whole as far as the inputs were read.\r\n"))
      << failed.error;
}

// Five months of 2020, a sounding every six hours, as one input: month after month, or day by
// day (1 January, 1 February ... 1 May, 2 January ...), where a month is written after its
// first days and written again as its next days come.
std::string five_months(const fs::path& folder, bool day_by_day) {
  std::vector<std::pair<std::pair<int, int>, fs::path>> records;  // (day, month), file
  for (int month = 1; month <= 5; ++month) {
    const fs::path records_folder = folder / std::to_string(month);
    if (!generate({"--year", "2020", "--month", std::to_string(month), "--cadence", "360",
                   "--folder", records_folder.string()})) {
      return "";
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(records_folder)) files.push_back(entry);
    std::sort(files.begin(), files.end());  // GN000_YYYYDDDHHMMSS.SAO: in time order
    for (std::size_t i = 0; i < files.size(); ++i) {
      records.push_back({{day_by_day ? static_cast<int>(i / 4) : month, month}, files[i]});
    }
  }
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string input;
  for (const auto& record : records) input += read(record.second);
  fs::remove_all(folder);
  return input;
}

// A run that fails after months were written says, after the report, which month files are
// known to be incomplete (soundings of theirs were read after they were written), or that
// those written are whole: as far as the inputs were read, or, once every input was read,
// whole. Found with a temporary folder that filled up mid-run, which left a month of one day
// of 31 that looked whole; here a month's file that is a folder makes the failure.
TEST_F(MonthsTest, AFailureAfterMonthsWereWrittenSaysWhichAreIncomplete) {
  struct Case {
    bool day_by_day;
    std::string unwritable;
    std::string following;
  };
  const std::vector<Case> cases{
      {false, "2020-03", "The 2 month files written are whole as far as the inputs were read."},
      {false, "2020-05", "The 4 month files written are whole."},
      // January and February are written when April leaves them behind, March fails when
      // May does; the next month written, January again when March comes back, meets the
      // failure, after the second days of January and February were read.
      {true, "2020-03",
       "Month files left incomplete (soundings of theirs were read after they were written): "
       "out/2020-01.txt, out/2020-02.txt."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unwritable + (c.day_by_day ? " day by day" : ""));
    dir.write("in.sao", five_months(dir.path / "records", c.day_by_day));
    fs::create_directories(dir.path / "out" / (c.unwritable + ".txt"));
    const ProgramRun failed = run({"-q", "--each-month", "-o", "out/{year}-{month}.txt", "in.sao"});
    EXPECT_EQ(failed.status, 1);
    const std::string name = "out/" + c.unwritable + ".txt";
    EXPECT_EQ(failed.error, "\r\nsaotables(" + name + ") : run-time error F6415: OPEN(" + name +
                                ")\r\n- file is a directory\r\n" + c.following + "\r\n");
    fs::remove_all(dir.path / "out");
  }
}

TEST_F(MonthsTest, TwoMonthsNeverGoIntoOneFile) {
  std::string input;
  for (const std::string year : {"2019", "2020"}) {
    const fs::path file = dir.path / "december.sao";
    ASSERT_TRUE(generate({"--preset", "example", "--year", year, "--month", "12", "--cadence",
                          "60", "-o", file.string()}));
    input += read(file);
  }
  dir.write("two.sao", input);
  const ProgramRun alone = run({"-q", "--month", "2019-12", "two.sao"});
  const ProgramRun each = run({"-q", "--each-month", "-o", "t-{month}.txt", "two.sao"});
  EXPECT_EQ(each.status, 1);
  EXPECT_NE(each.error.find("F6413: OPEN(t-12.txt)\r\n- file already open: 2019-12 and 2020-12 "
                            "would both be written to this file"),
            std::string::npos)
      << each.error;
  EXPECT_TRUE(dir.read("t-12.txt") == alone.output) << "December 2019 is not kept whole";

  // A month's file that is one of the inputs named is refused, and the input stays as it was.
  dir.write("t-12.txt", dir.read("two.sao"));
  const ProgramRun refused = run({"-q", "--each-month", "-o", "t-{month}.txt", "t-12.txt"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.error.find("F6413: OPEN(t-12.txt)\r\n- file already open: the output file is "
                             "one of the inputs"),
            std::string::npos)
      << refused.error;
  EXPECT_TRUE(dir.read("t-12.txt") == dir.read("two.sao")) << "the input was written";
  // And so is one of a month's export files.
  fs::create_directories(dir.path / "web" / "2019-12");
  dir.write("web/2019-12/hourly.csv", dir.read("two.sao"));
  const ProgramRun exported = run({"-q", "--each-month", "-o", "out-{year}-{month}.txt",
                                   "--export", "web", "web/2019-12/hourly.csv"});
  EXPECT_EQ(exported.status, 1);
  EXPECT_NE(exported.error.find("F6413: OPEN(web/2019-12/hourly.csv)"), std::string::npos)
      << exported.error;
  EXPECT_TRUE(dir.read("web/2019-12/hourly.csv") == dir.read("two.sao")) << "the input was written";
  // Also where a chosen month's export goes: into the folder itself.
  dir.write("web/index.html", dir.read("two.sao"));
  const ProgramRun chosen = run({"-q", "--month", "2019-12", "-o", "out.txt", "--export", "web",
                                 "web/index.html"});
  EXPECT_EQ(chosen.status, 1);
  EXPECT_NE(chosen.error.find("F6413: OPEN(web/index.html)"), std::string::npos) << chosen.error;
  EXPECT_TRUE(dir.read("web/index.html") == dir.read("two.sao")) << "the input was written";
}

// An output name that the export would write over is refused before anything is read, with
// --each-month for the template (a month's folder or file, a file of the overview, also
// through "..") as for a chosen month.
TEST_F(MonthsTest, AnOutputNameTheExportWritesIsRefusedBeforeReading) {
  ASSERT_TRUE(generate({"--preset", "example", "--year", "2020", "--month", "1", "--cadence", "60",
                        "-o", (dir.path / "in.sao").string()}));
  const std::string file = ": the output file is a file of the export";
  const std::string folder = ": the output file is the export folder";
  const std::vector<std::pair<std::vector<std::string>, std::string>> refused{
      {{"--each-month", "-o", "w/{year}-{month}/index.html"}, file},
      {{"--each-month", "-o", "w/{year}-{month}/x/../month.json"}, file},
      {{"--each-month", "-o", "w/{year}-{month}"}, folder},
      {{"--each-month", "-o", "w/{year}{month}/../months.csv"}, file},
      {{"--each-month", "-o", "w/{month}{year}/../foF2.svg"}, file},
      {{"--month", "2020-01", "-o", "w/index.html"}, file},
      {{"--month", "2020-01", "-o", "w"}, folder},
  };
  for (const auto& [options, what] : refused) {
    std::vector<std::string> arguments = options;
    for (const std::string extra : {"-q", "--export", "w", "in.sao"}) arguments.push_back(extra);
    const ProgramRun run_refused = run(arguments);
    EXPECT_EQ(run_refused.status, 1) << ::testing::PrintToString(options);
    EXPECT_NE(run_refused.error.find("F6413: OPEN(" + options.back() + ")\r\n- file already open" +
                                     what),
              std::string::npos)
        << run_refused.error;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"in.sao"});
  }
  const ProgramRun beside =
      run({"-q", "--each-month", "-o", "w/{year}-{month}/t.txt", "--export", "w", "in.sao"});
  EXPECT_EQ(beside.status, 0) << beside.error;
  EXPECT_TRUE(dir.exists("w/2020-01/t.txt") && dir.exists("w/2020-01/index.html"));
}

// A file of an input folder can be a month's file only through a link, symbolic or hard: it
// is refused, and the input stays as it was.
TEST_F(MonthsTest, AMonthsFileLinkedToAFileOfAnInputFolderIsRefused) {
  fs::create_directories(dir.path / "in");
  ASSERT_TRUE(generate({"--preset", "example", "--year", "2020", "--month", "1", "--cadence", "60",
                        "-o", (dir.path / "in" / "month.sao").string()}));
  const std::string month = dir.read("in/month.sao");
  for (const bool symbolic : {true, false}) {
    fs::remove_all(dir.path / "out");
    fs::create_directories(dir.path / "out");
    const fs::path link = dir.path / "out" / "2020-01.txt";
    if (symbolic) {
      fs::create_symlink("../in/month.sao", link);
    } else {
      fs::create_hard_link(dir.path / "in" / "month.sao", link);
    }
    const ProgramRun refused = run({"-q", "--each-month", "-o", "out/{year}-{month}.txt", "in"});
    EXPECT_EQ(refused.status, 1) << symbolic;
    EXPECT_NE(refused.error.find("F6413: OPEN(out/2020-01.txt)\r\n- file already open: the "
                                 "output file is one of the inputs"),
              std::string::npos)
        << refused.error;
    EXPECT_TRUE(dir.read("in/month.sao") == month) << "the input was written";
  }
}

TEST_F(MonthsTest, UsageErrorsTouchNothing) {
  const std::vector<std::vector<std::string>> wrong{
      {"--each-month", "-o", "tables.txt", "in.sao"},
      {"--each-month", "-o", "{year}.txt", "in.sao"},
      {"-o", "tables-{month}.txt", "in.sao"},
      {"--month", "2020-13", "in.sao"},
      {"--month", "2020-01", "--each-month", "in.sao"},
      {"--each-month", "-o", "t-{month}.sao", "in.sao"},
  };
  dir.write("in.sao", "");
  for (const std::vector<std::string>& arguments : wrong) {
    const ProgramRun usage = run(arguments);
    EXPECT_EQ(usage.status, 2) << ::testing::PrintToString(arguments);
    EXPECT_EQ(std::count(usage.error.begin(), usage.error.end(), '\n'), 1) << usage.error;
    EXPECT_EQ(usage.output, "");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"in.sao"});
  }
}

// two.sao: January 2019 and January 2020, a sounding every two minutes.
bool write_two_januaries(const WorkDir& dir) {
  std::string input;
  for (const std::string year : {"2019", "2020"}) {
    const fs::path file = dir.path / "january.sao";
    if (!generate({"--year", year, "--month", "1", "--cadence", "120", "-o", file.string()})) {
      return false;
    }
    input += read(file);
    fs::remove(file);
  }
  dir.write("two.sao", input);
  return true;
}

// Two months never go into one file through ".." or through linked folders either: the
// files are compared, not their names. Found by `-o 'z/{year}/../{month}.txt'` over two
// years, which left z/01.txt holding the second year's January and exit status 0.
TEST_F(MonthsTest, TwoMonthsNeverGoIntoOneFileThroughFolders) {
  ASSERT_TRUE(write_two_januaries(dir));
  const ProgramRun alone = run({"-q", "--month", "2019-01", "two.sao"});
  ASSERT_EQ(alone.status, 0) << alone.error;
  fs::create_directories(dir.path / "links" / "shared");
  fs::create_directory_symlink("shared", dir.path / "links" / "2019");
  fs::create_directory_symlink("shared", dir.path / "links" / "2020");
  struct Case {
    std::string output_template;
    std::string written;  // the file the first year's month went to
  };
  for (const Case& c : {Case{"z/{year}/../{month}.txt", "z/01.txt"},
                        Case{"links/{year}/{month}.txt", "links/shared/01.txt"}}) {
    SCOPED_TRACE(c.output_template);
    const ProgramRun each = run({"-q", "--each-month", "-o", c.output_template, "two.sao"});
    EXPECT_EQ(each.status, 1);
    EXPECT_NE(each.error.find("- file already open: 2019-01 and 2020-01 would both be written "
                              "to this file"),
              std::string::npos)
        << each.error;
    EXPECT_TRUE(dir.read(c.written) == alone.output) << "January 2019 is not kept whole";
  }
}

// Every path below the folder (files and folders), relative to it, sorted.
std::vector<std::string> paths_below(const fs::path& folder) {
  std::vector<std::string> paths;
  if (!fs::exists(folder)) return paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    paths.push_back(fs::relative(entry.path(), folder).string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// A run makes no folder it never writes into, and a refused run leaves none of those it made:
// a name through ".." passes through a folder that stays empty. Found by
// `-o 'z/{year}/../{month}.txt'` (refused with F6413), which left z/2019 behind, and by
// `-o 'z/{year}/{month}/../t{month}.txt'`, which left z/2019/01 and z/2020/01.
TEST_F(MonthsTest, ARunLeavesNoFolderItNeverWroteInto) {
  ASSERT_TRUE(write_two_januaries(dir));
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> left;  // below z/
  };
  const std::vector<Case> cases{
      {{"--each-month", "-o", "z/{year}/../{month}.txt"}, 1, {"01.txt"}},
      {{"--each-month", "-o", "z/{year}/{month}/../t{month}.txt"},
       0,
       {"2019", "2019/t01.txt", "2020", "2020/t01.txt"}},
      {{"--each-month", "-o", "z/t/{year}-{month}.txt", "--export", "z/w/a/.."},
       0,
       {"t", "t/2019-01.txt", "t/2020-01.txt", "w"}},
      {{"--month", "2020-01", "-o", "z/{year}/{month}/../t.txt"}, 0, {"2020", "2020/t.txt"}},
      {{"--month", "2020-01", "-o", "z/a/b/../t.txt"}, 0, {"a", "a/t.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    std::vector<std::string> arguments{"-q"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back("two.sao");
    const ProgramRun each = run(arguments);
    EXPECT_EQ(each.status, c.status) << each.error;
    std::vector<std::string> left = paths_below(dir.path / "z");
    // The export's own files are not the point here.
    std::erase_if(left, [](const std::string& path) { return path.starts_with("w/"); });
    EXPECT_EQ(left, c.left);
    fs::remove_all(dir.path / "z");
  }
}

// A template's names are files, whatever they look like: `-o 'nul.{year}-{month}'` writes
// nul.2019-01, not into the device NUL (which discarded every month, exit status 0).
TEST_F(MonthsTest, ATemplateNeverNamesADevice) {
  const fs::path file = dir.path / "january.sao";
  ASSERT_TRUE(generate({"--year", "2019", "--month", "1", "--cadence", "120", "-o",
                        file.string()}));
  const ProgramRun alone = run({"-q", "january.sao"});
  ASSERT_EQ(alone.status, 0) << alone.error;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-q", "--each-month", "-o", "nul.{year}-{month}", "january.sao"},
        std::vector<std::string>{"-q", "--month", "2019-01", "-o", "nul.{year}-{month}",
                                 "january.sao"},
        std::vector<std::string>{"-q", "--each-month", "-o", "CON.{month}", "january.sao"}}) {
    SCOPED_TRACE(arguments[3]);
    const ProgramRun each = run(arguments);
    EXPECT_EQ(each.status, 0) << each.error;
    EXPECT_EQ(each.output, "");
    const std::string written = arguments[3] == "CON.{month}" ? "CON.01" : "nul.2019-01";
    ASSERT_TRUE(dir.exists(written));
    EXPECT_TRUE(dir.read(written) == alone.output);
  }
}

// A temporary folder ($TMPDIR) for the months put aside that is missing, or no folder, is
// reported when a run over every month starts, before a month is written, naming the folder.
// Found with TMPDIR=/nonexistent, which wrote months until one had to be put aside, leaving a
// month of one day of 31 that looked whole; TMPDIR=/etc/passwd was "file not found".
TEST_F(MonthsTest, AWrongTemporaryFolderIsReportedBeforeAnyMonthIsWritten) {
  const fs::path file = dir.path / "january.sao";
  ASSERT_TRUE(generate({"--year", "2019", "--month", "1", "--cadence", "120", "-o",
                        file.string()}));
  dir.write("a-file", "");
  struct Case {
    std::string folder;
    std::string report;
  };
  const std::string missing = (dir.path / "missing").string();
  const std::string not_folder = (dir.path / "a-file").string();
  for (const Case& c :
       {Case{missing, "F6416: OPEN(months put aside in " + missing + ")\r\n- file not found"},
        Case{not_folder, "F6416: OPEN(months put aside in " + not_folder +
                             ")\r\n- file not found: not a folder"}}) {
    SCOPED_TRACE(c.folder);
    const ProgramRun each = run_piped(
        dir.str(), "", {"-q", "--each-month", "-o", "t/{year}-{month}.txt", "january.sao"},
        [&c] { ::setenv("TMPDIR", c.folder.c_str(), 1); });
    EXPECT_EQ(each.status, 1);
    EXPECT_NE(each.error.find(c.report), std::string::npos) << each.error;
    EXPECT_FALSE(dir.exists("t")) << "a month was written";
  }
}

// Two runs writing an archive into one export folder take turns: the second waits for the
// first, saying so once, instead of writing its overview over the other's months.
TEST_F(MonthsTest, ASecondRunIntoTheSameExportFolderWaitsForTheFirst) {
  const fs::path file = dir.path / "january.sao";
  ASSERT_TRUE(generate({"--year", "2019", "--month", "1", "--cadence", "120", "-o",
                        file.string()}));
  fs::create_directories(dir.path / "web");
  const int held = ::open((dir.path / "web").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);  // as the first run holds it
  testing::StartedProgram program;
  testing::start_piped(program, dir.str(),
                       {"--each-month", "-o", "t/{year}-{month}.txt", "--export", "web",
                        "january.sao"});
  ASSERT_GT(program.pid, 0);
  const std::string waiting = "Waiting for another run writing into web\r\n";
  for (int i = 0; i < 1000 && program.error.bytes().find(waiting) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_NE(program.error.bytes().find(waiting), std::string::npos) << program.error.bytes();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(dir.exists("web/2019-01")) << "written while the other run holds the folder";
  ::close(held);
  const ProgramRun second = testing::finish_program(program);
  EXPECT_EQ(second.status, 0) << second.error;
  EXPECT_EQ(second.error, waiting);
  EXPECT_TRUE(dir.exists("web/2019-01/index.html"));
  EXPECT_TRUE(dir.exists("web/index.html"));
}

// One sounding a month, as SAO-4 records: the second record of a generated month, its time
// stamp made the 15th at noon of each month from January 1001 on.
std::string one_sounding_a_month(const fs::path& folder, int months) {
  const fs::path file = folder / "one.sao";
  if (!generate({"--sao4", "--cadence", "1440", "-o", file.string()})) return "";
  const std::string month = read(file);
  const std::size_t second = month.find("\n  5  1 19") + 1;
  const std::size_t third = month.find("\n  5  1 19", second) + 1;
  const std::string record = month.substr(second, third - second);
  const std::size_t preface = record.find("\nAA") + 1;
  std::string all;
  for (int i = 0; i < months; ++i) {
    const int year = 1001 + i / 12;
    const int number = i % 12 + 1;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int day_of_year = kBefore[number - 1] + 15 + (leap && number > 2 ? 1 : 0);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "AA%04d%03d%02d15120000", year, day_of_year, number);
    all += record.substr(0, preface) + stamp + record.substr(preface + 19);
  }
  return all;
}

// The memory of a run over many months stays the same whatever their number: 4,000 months of
// one sounding each, written one after another to standard output, take what 200 take. Found
// with 10,000 such months, which took 118 MB.
TEST_F(MonthsTest, TheMemoryDoesNotGrowWithTheMonths) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine: peak memory tells nothing";
#endif
  for (const int months : {200, 4000}) {
    const std::string input = one_sounding_a_month(dir.path, months);
    ASSERT_FALSE(input.empty());
    dir.write("months-" + std::to_string(months) + ".sao", input);
  }
  // The least of two runs each: threads started or not under a busy machine's load change
  // the peak by some megabytes either way.
  const auto peak = [&](const std::string& input) {
    long least = 0;
    for (int i = 0; i < 2; ++i) {
      const ProgramRun ran = run({"-q", "--each-month", input});
      EXPECT_EQ(ran.status, 0) << ran.error;
      if (i == 0 || ran.peak_memory_kib < least) least = ran.peak_memory_kib;
    }
    return least;
  };
  const long few = peak("months-200.sao");
  const long many = peak("months-4000.sao");
  ASSERT_GT(few, 0);
  // Keeping what each month leaves behind took some 11 KB a month: 40 MB more for these.
  EXPECT_LT(many, few + 16 * 1024) << "200 months " << few << " KiB, 4000 months " << many
                                   << " KiB";
}

TEST_F(MonthsTest, GnuParallelOverTheMonthsWritesWhatEachMonthWrites) {
  if (run_command("parallel --version").status != 0) {
    GTEST_SKIP() << "GNU parallel is missing (tools/ensure-packages.sh installs it)";
  }
  const std::vector<std::string> months = make_four_months(dir.path / "in");
  ASSERT_EQ(months.size(), 5U);
  const ProgramRun each = run({"-q", "--each-month", "-o", "each/{year}-{month}.txt", "in"});
  ASSERT_EQ(each.status, 0) << each.error;
  std::string list;
  for (const std::string& month : months) list += month + "\n";
  dir.write("months.txt", list);
  const std::string command = "cd " + shell_word(dir.str()) + " && mkdir par && parallel --will-cite -j 4 " +
                              shell_word(SAOTABLES_BINARY) +
                              " -q --month {} -o par/{}.txt in :::: months.txt";
  const testing::CommandRun parallel = run_command(command);
  ASSERT_EQ(parallel.status, 0) << command << "\n" << parallel.output;
  EXPECT_TRUE(files_below(dir.path / "par") == files_below(dir.path / "each"));
  EXPECT_EQ(files_below(dir.path / "par").size(), 5U);
}

// The real Tromso SAO-4 file (476 soundings, 4 to 8 April 2020) split by day into a tree
// 2020/DDD/, as stations keep them, gives the tables of the file itself.
TEST_F(MonthsTest, TheRealTromsoFilesSplitByDayIntoATree) {
  const fs::path real = testing::kRealDataDir / "tromso-2020-04-04_08-15min.sao";
  if (!fs::exists(real)) GTEST_SKIP() << "no real files beside the project (" << real << ")";
  // A record begins four lines before its preface (FF, then the year and day of year).
  std::vector<std::string> lines;
  {
    std::istringstream text(read(real));
    for (std::string line; std::getline(text, line);) lines.push_back(line + "\n");
  }
  std::map<std::string, std::string> days;
  std::string day;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + 4 < lines.size() && lines[i + 4].starts_with("FF2020")) day = lines[i + 4].substr(6, 3);
    days["2020/" + day + "/TR169_2020" + day + ".SAO"] += lines[i];
  }
  ASSERT_EQ(days.size(), 5U);
  for (const auto& [name, bytes] : days) write(dir.path / "tree" / name, bytes);

  const ProgramRun whole = run(with_names({"-o", "whole.txt", real.string()}));
  ASSERT_EQ(whole.status, 0) << whole.error;
  const ProgramRun each = run(with_names({"--each-month", "-r", "-o", "{year}-{month}.txt", "tree"}));
  ASSERT_EQ(each.status, 0) << each.error;
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"2020-04.txt", "tree", "whole.txt"}));
  EXPECT_TRUE(dir.read("2020-04.txt") == dir.read("whole.txt")) << "the tree's tables differ";
}

}  // namespace
}  // namespace saotables
