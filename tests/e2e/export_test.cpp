// --export DIR end to end: the built program writes the tables and the month's exports; every
// number of the CSV files is checked against the printed pages of the same run, the JSON is
// parsed back, every plot is checked as XML and its median points against statistics.csv, and
// the tables are the same bytes with and without the exports.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/export_agreement.hpp"
#include "support/ordinary_user.hpp"
#include "support/project_paths.hpp"
#include "support/run_binary.hpp"
#include "support/run_command.hpp"
#include "support/sao_text.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::CsvTable;
using testing::ProgramRun;
using testing::read_csv;
using testing::run_piped;
using testing::TablePages;
using testing::WorkDir;

const std::filesystem::path& kSource = testing::kSourceDir;
const std::filesystem::path& kExample = testing::kExampleMonth;
const std::filesystem::path& kExpectedTables = testing::kExampleTables;
const std::filesystem::path& kRealData = testing::kRealDataDir;

const std::vector<std::string> kPlots{"foF2", "foF1", "M3000F2", "MUF3000F2", "fmin",
                                      "foEs", "fmnF", "fmnE",    "foE",       "fxI",
                                      "hF",   "hF2",  "hE",      "hEs"};

std::vector<std::string> export_files() {
  std::vector<std::string> files{"hourly.csv", "soundings.csv", "statistics.csv", "month.json",
                                 "left-out.csv", "index.html"};
  for (const std::string& plot : kPlots) files.push_back(plot + ".svg");
  for (const std::string& plot : kPlots) files.push_back("timeline-" + plot + ".svg");
  return files;
}

// One old-layout record: the time stamp, foF2 (and the other values when given) with edit flags
// 0, latitude 40.5 and longitude 15.2.
std::string old_record(int day_of_year, int hour, int minute, std::vector<double> values) {
  std::map<int, int> counts{{1, 4}, {3, 11}, {4, static_cast<int>(values.size())},
                            {41, static_cast<int>(values.size())}};
  std::string text = testing::index_lines(counts);
  text += "  0.000 60.000 40.500 15.200\r\n";
  text += testing::old_stamp_line(5, day_of_year, hour, minute, 0);
  text += testing::characteristics_lines(values);
  text += std::string(values.size(), '0') + "\r\n";
  return text;
}

struct ExportRun {
  ProgramRun run;
  std::string tables;
  std::map<std::string, std::string> files;  // name: bytes
};

struct ExportTest : ::testing::Test {
  WorkDir dir;

  // Runs the program on `input` (a path) with the export folder `folder`, tables to tables.txt.
  ExportRun run_export(const std::string& input, const std::string& folder = "month",
                       std::vector<std::string> names = {"--station", "Example Station"}) {
    std::vector<std::string> arguments = std::move(names);
    for (const char* argument : {"-q", "-o", "tables.txt", "--export"}) {
      arguments.push_back(argument);
    }
    arguments.push_back(folder);
    arguments.push_back(input);
    ExportRun result;
    result.run = run_piped(dir.str(), "", arguments);
    result.tables = dir.exists("tables.txt") ? dir.read("tables.txt") : "";
    for (const std::string& name : export_files()) {
      const std::filesystem::path path = dir.path / folder / name;
      if (std::filesystem::exists(path)) result.files[name] = WorkDir::read_file(path);
    }
    return result;
  }

  // The exports of a run that must have succeeded: every file there, the CSV numbers those of
  // the pages, every plot well-formed.
  void expect_sound_export(const ExportRun& result) {
    ASSERT_EQ(result.run.status, 0) << result.run.error;
    EXPECT_EQ(result.run.error, "");
    for (const std::string& name : export_files()) {
      EXPECT_EQ(result.files.count(name), 1U) << "no " << name;
    }
    if (result.files.size() != export_files().size()) return;
    for (const std::string& disagreement : testing::export_disagreements(
             result.tables, result.files.at("hourly.csv"), result.files.at("statistics.csv"))) {
      ADD_FAILURE() << disagreement;
    }
    expect_well_formed_plots("month");
  }

  void expect_well_formed_plots(const std::string& folder) {
    if (testing::run_command("command -v xmllint").status != 0) {
      std::cout << "[  NOTE    ] xmllint is missing (libxml2-utils): the plots' XML is not checked\n";
      return;
    }
    for (const std::string& plot : kPlots) {
      const std::string path = (dir.path / folder / (plot + ".svg")).string();
      const testing::CommandRun lint = testing::run_command("xmllint --noout " + testing::shell_word(path));
      EXPECT_EQ(lint.status, 0) << plot << ".svg: " << lint.output;
    }
  }
};

TEST_F(ExportTest, ExampleMonthExportsHoldThePagesNumbersAndTheTablesStayTheSame) {
  const ExportRun result = run_export(kExample.string());
  expect_sound_export(result);
  // The same tables as without --export, and as the worked-out fixture.
  const ProgramRun plain =
      run_piped(dir.str(), "", {"-q", "--station", "Example Station", "-o", "plain.txt", kExample.string()});
  ASSERT_EQ(plain.status, 0) << plain.error;
  EXPECT_TRUE(result.tables == dir.read("plain.txt")) << "the tables differ with --export";
  const ProgramRun fixture = run_piped(
      dir.str(), "", {"-q", "--station", "Example Station (synthetic)", "--system", "Generated soundings",
                      "--scaling", "1", "--editing", "1", "-o", "fixture.txt", "--export",
                      "again", kExample.string()});
  ASSERT_EQ(fixture.status, 0) << fixture.error;
  EXPECT_TRUE(dir.read("fixture.txt") == WorkDir::read_file(kExpectedTables));

  // Spot checks against the worked-out fixture's first page: 1 March, 01 UT is "29//".
  const CsvTable hourly = read_csv(result.files.at("hourly.csv"));
  ASSERT_EQ(hourly.rows.size(), 31U * 24);
  EXPECT_EQ(hourly.header.at(0), "date");
  EXPECT_EQ(hourly.header.at(1), "hour");
  EXPECT_EQ(hourly.header.at(2), "foF2");
  EXPECT_EQ(hourly.header.at(3), "foF2_letters");
  EXPECT_EQ(hourly.header.back(), "h'Es_letters");
  EXPECT_EQ(hourly.rows.at(1).at(0), "2005-03-01");
  EXPECT_EQ(hourly.rows.at(1).at(2), "2.9");
  EXPECT_EQ(hourly.rows.at(1).at(3), "//");
  EXPECT_EQ(hourly.rows.back().at(0), "2005-03-31");
  EXPECT_EQ(hourly.rows.back().at(1), "23");

  // The page names the month's largest foF2 value where it stands, the first of them.
  double largest = -1;
  std::string where;
  for (const auto& row : hourly.rows) {
    if (row.at(2).empty() || std::stod(row.at(2)) <= largest) continue;
    largest = std::stod(row.at(2));
    where = row.at(2) + " MHz, " + row.at(0) + " " + (row.at(1).size() == 1 ? "0" : "") + row.at(1) + " UT";
  }
  EXPECT_NE(result.files.at("index.html").find("<dt>largest value</dt><dd>" + where + "</dd>"),
            std::string::npos)
      << where;
}

// The whole CSV files against those worked out apart from the program
// (tests/e2e/fixtures/README.md, export_oracle.py).
TEST_F(ExportTest, CsvFilesAreExactlyTheWorkedOutOnes) {
  const std::filesystem::path fixtures = kSource / "tests" / "e2e" / "fixtures";
  struct Case {
    std::filesystem::path input;
    std::filesystem::path expected;  // the folder of expected-hourly.csv, expected-statistics.csv
  };
  const Case cases[] = {
      {fixtures / "small-month" / "input.sao", fixtures / "small-month"},
      {kExample, fixtures / "example-month"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.string());
    const ExportRun result = run_export(c.input.string());
    ASSERT_EQ(result.run.status, 0) << result.run.error;
    for (const char* name : {"hourly", "statistics"}) {
      const std::string expected =
          WorkDir::read_file(c.expected / ("expected-" + std::string(name) + ".csv"));
      ASSERT_FALSE(expected.empty()) << "missing fixture expected-" << name << ".csv";
      const std::string& written = result.files.at(std::string(name) + ".csv");
      if (written == expected) continue;
      std::size_t at = 0;
      while (at < written.size() && at < expected.size() && written[at] == expected[at]) ++at;
      const std::size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
      const std::size_t from = line_start == std::string::npos ? 0 : line_start + 1;
      ADD_FAILURE() << name << ".csv differs from byte " << at << "; expected line ["
                    << expected.substr(from, expected.find('\n', from) - from) << "], written ["
                    << written.substr(from, written.find('\n', from) - from) << "]";
    }
  }
}

TEST_F(ExportTest, RealSao4FilesExportThePagesNumbers) {
  if (!std::filesystem::exists(kRealData)) GTEST_SKIP() << "no real SAO files at " << kRealData;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kRealData)) {
    if (entry.path().extension() != ".sao") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    const ExportRun result = run_export(entry.path().string());
    expect_sound_export(result);
  }
  EXPECT_GT(files, 0);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// soundings.csv: every filed sounding to the second, its values as the record gives them (not
// cut to the table unit), with the letters of its page cell; none where the record gives 9999 or
// an M factor or MUF for another distance than 3000 km.
TEST_F(ExportTest, SoundingsCsvHoldsTheRecordsValuesAsMeasured) {
  const auto record = [](int day_of_year, int hour, int minute, int second,
                         std::vector<double> values, const std::string& flags) {
    std::map<int, int> counts{{3, 11}, {4, static_cast<int>(values.size())},
                              {41, static_cast<int>(flags.size())}};
    return testing::index_lines(counts) + testing::old_stamp_line(5, day_of_year, hour, minute, second) +
           testing::characteristics_lines(values) + flags + "\r\n";
  };
  std::vector<double> far(24, 9999.0);
  far[0] = 3.475;   // foF2, 3.4 on the page
  far[2] = 2.915;   // an M factor for 2000 km: no M3000F2
  far[3] = 10.13;
  far[4] = 1.05;    // fmin
  far[23] = 2000;
  std::vector<double> edited(24, 9999.0);
  edited[0] = 5.55;
  edited[2] = 3.1;
  edited[3] = 17.2;
  edited[4] = 1.5;
  edited[23] = 3000;
  // Written out of time order: the file gives them in time order within the day they count
  // for, each with the date of its time stamp (from 23:55 on, the day before).
  const std::string plain(24, '0');
  dir.write("month.sao", record(60, 12, 15, 30, edited, "1" + std::string(23, '0')) +
                             record(60, 23, 58, 10, {4.0}, "0") + record(60, 6, 0, 5, far, plain) +
                             record(59, 23, 56, 0, {4.25}, "0"));
  const ExportRun result = run_export("month.sao", "month", {});
  ASSERT_EQ(result.run.status, 0) << result.run.error;
  const std::vector<std::string> rows = lines_of(result.files.at("soundings.csv"));
  ASSERT_EQ(rows.size(), 5U);
  EXPECT_EQ(rows[0].substr(0, 41), "date,time,foF2,foF2_letters,foF1,foF1_let");
  const std::string blanks(2 * 9, ',');
  EXPECT_EQ(rows[1], "2005-02-28,23:56:00,4.25,//" + std::string(2 * 13, ','));
  EXPECT_EQ(rows[2], "2005-03-01,06:00:05,3.475,//,,,,,,,1.05,//" + blanks);
  EXPECT_EQ(rows[4], "2005-03-01,23:58:10,4,//" + std::string(2 * 13, ','));
  EXPECT_EQ(rows[3], "2005-03-01,12:15:30,5.55,\"/ \",,,3.1,//,17.2,//,1.5,//" + blanks);
  EXPECT_NE(result.files.at("hourly.csv").find("2005-03-01,6,3.4,//,"), std::string::npos);

  // The real Tromso file: every record filed, and soundings checked by hand against the
  // record's group 4 (element 1 foF2, 3 M(D), 4 MUF(D), 5 fmin, 6 foEs, ...).
  if (!std::filesystem::exists(kRealData)) GTEST_SKIP() << "no real SAO files at " << kRealData;
  const ExportRun real =
      run_export((kRealData / "tromso-2020-04-04_08-15min.sao").string(), "tromso", {});
  ASSERT_EQ(real.run.status, 0) << real.run.error;
  const std::string csv = real.files.at("soundings.csv");
  EXPECT_EQ(lines_of(csv).size(), 1U + 476);
  for (const std::string row :
       {"2020-04-04,06:15:00,3.475,//,,,3.299,//,11.381,//,1.9,//,2,//,2.05,//,1.9,//,2.01,//,"
        "4.25,//,227,//,,,145,//,145,//\n",
        "2020-04-04,06:30:00,3.425,//,,,3.395,//,11.545,//,1.7,//,2,//,2.15,//,1.7,//,2.01,//,"
        "4.2,//,238,//,,,110,//,110,//\n",
        "2020-04-04,06:45:00,3.325,//,,,3.575,//,11.796,//,1.95,//,2.05,//,2.15,//,1.95,//,"
        "2.06,//,4.1,//,218,//,,,125,//,125,//\n"}) {
    EXPECT_NE(csv.find(row), std::string::npos) << row;
  }
}

TEST_F(ExportTest, MonthJsonHoldsTheMonthAndTheValuesOfTheCsv) {
  const ExportRun result =
      run_export(kExample.string(), "month",
                 {"--station", "Example Station", "--system", "DPS-4", "--scaling", "manual",
                  "--editing", "not-edited"});
  ASSERT_EQ(result.run.status, 0) << result.run.error;
  const auto month = nlohmann::json::parse(result.files.at("month.json"));
  EXPECT_EQ(month.at("station"), "Example Station");
  EXPECT_EQ(month.at("system"), "DPS-4");
  EXPECT_EQ(month.at("scaling"), "manual");
  EXPECT_EQ(month.at("editing"), "not edited");
  EXPECT_EQ(month.at("year"), 2005);
  EXPECT_EQ(month.at("month"), 3);
  EXPECT_EQ(month.at("days"), 31);
  EXPECT_DOUBLE_EQ(month.at("latitude").get<double>(), 48.1);   // the page shows 48.1
  EXPECT_DOUBLE_EQ(month.at("longitude").get<double>(), 11.6);
  // The example month: 96 soundings a day at its 15-minute cadence, more on the days with
  // 5-minute stretches (examples/README.md), one record of April and one at 23:56 on 31 March.
  ASSERT_EQ(month.at("soundings_filed").size(), 31U);
  EXPECT_EQ(month.at("soundings_filed").at(0), 96);
  EXPECT_GT(month.at("soundings_filed").at(4), 96);
  EXPECT_EQ(month.at("soundings_left_out"),
            nlohmann::json({{"mixed_months", 1}, {"crowded_days", 0},
                            {"unusable_time_stamps", 0}, {"past_last_day", 1}}));
  EXPECT_EQ(month.at("repeated_time_stamps"), 0);

  const CsvTable hourly = read_csv(result.files.at("hourly.csv"));
  const CsvTable statistics = read_csv(result.files.at("statistics.csv"));
  const TablePages pages = TablePages::of(result.tables);
  const auto& characteristics = month.at("characteristics");
  ASSERT_EQ(characteristics.size(), 14U);
  for (std::size_t k = 0; k < 14; ++k) {
    const auto& entry = characteristics.at(k);
    const std::string name = entry.at("name");
    SCOPED_TRACE(name);
    EXPECT_EQ(name, pages.name(static_cast<int>(k) + 1));
    EXPECT_EQ(entry.at("table_unit"), pages.unit_text(static_cast<int>(k) + 1));
    EXPECT_EQ(entry.at("plot"), kPlots[k] + ".svg");
    const int decimals = testing::page_unit(entry.at("table_unit")).decimals;
    const double scale = std::pow(10.0, decimals);
    // Every value and letter against hourly.csv (whose numbers are the pages').
    ASSERT_EQ(entry.at("values").size(), 31U);
    ASSERT_EQ(entry.at("letters").size(), 31U);
    for (std::size_t day = 0; day < 31; ++day) {
      ASSERT_EQ(entry.at("values").at(day).size(), 24U);
      for (std::size_t h = 0; h < 24; ++h) {
        const auto& value = entry.at("values").at(day).at(h);
        const auto& letters = entry.at("letters").at(day).at(h);
        const std::size_t row = day * 24 + h;
        long integer = 0;
        if (!testing::page_integer(hourly.field(row, name), decimals, integer)) {
          EXPECT_TRUE(value.is_null() && letters.is_null()) << "day " << day + 1 << " hour " << h;
          continue;
        }
        ASSERT_TRUE(value.is_number()) << "day " << day + 1 << " hour " << h;
        EXPECT_EQ(std::lround(value.get<double>() * scale), integer);
        EXPECT_EQ(letters, hourly.field(row, name + "_letters"));
      }
    }
    // The statistics against statistics.csv, null where it is empty.
    for (const char* key : {"median", "count", "upper_quartile", "lower_quartile",
                            "quartile_range", "upper_decile", "lower_decile"}) {
      const auto& hours = entry.at("statistics").at(key);
      ASSERT_EQ(hours.size(), 24U) << key;
      for (std::size_t h = 0; h < 24; ++h) {
        const std::string text = statistics.field(k * 24 + h, key);
        if (text.empty()) {
          EXPECT_TRUE(hours.at(h).is_null()) << key << " " << h;
        } else {
          const double expected = std::strtod(text.c_str(), nullptr);
          EXPECT_EQ(std::lround(hours.at(h).get<double>() * scale), std::lround(expected * scale))
              << key << " " << h;
        }
      }
    }
    const std::string letters = entry.at("statistics_letters");
    EXPECT_TRUE(letters == "//" || letters == "/ ") << letters;
    // The page's statistics cells carry the same two characters.
    EXPECT_EQ(pages.statistic_cell(static_cast<int>(k) + 1, 0, 12).substr(3), letters);
  }
}

// Each plot's median markers carry the medians of statistics.csv, and the median line never
// bridges an hour without a median.
TEST_F(ExportTest, PlotMediansAreThoseOfTheStatisticsAndLeaveGaps) {
  const ExportRun result = run_export(kExample.string());
  ASSERT_EQ(result.run.status, 0) << result.run.error;
  const CsvTable statistics = read_csv(result.files.at("statistics.csv"));
  const std::regex title(R"(<title>(\d+) UT: median (-?[0-9.]+)( [a-zA-Z]+)? \((\d+) values?\)</title>)");
  const std::regex polyline(R"(<polyline points="([^"]*)\"/>)");
  for (std::size_t k = 0; k < kPlots.size(); ++k) {
    const std::string& svg = result.files.at(kPlots[k] + ".svg");
    SCOPED_TRACE(kPlots[k]);
    std::map<int, std::string> plotted;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), title); it != std::sregex_iterator(); ++it) {
      plotted[std::stoi((*it)[1])] = (*it)[2];
      EXPECT_EQ((*it)[4], statistics.field(k * 24 + static_cast<std::size_t>(std::stoi((*it)[1])), "count"));
    }
    int with_median = 0;
    for (int h = 0; h < 24; ++h) {
      const std::string median = statistics.field(k * 24 + static_cast<std::size_t>(h), "median");
      if (median.empty()) {
        EXPECT_EQ(plotted.count(h), 0U) << "a point at " << h << " UT without a median";
      } else {
        ++with_median;
        EXPECT_EQ(plotted[h], median) << h << " UT";
      }
    }
    EXPECT_EQ(static_cast<int>(plotted.size()), with_median);
    // The median line's points are one hour apart everywhere.
    const std::size_t line_start = svg.find("class=\"median-line\"");
    const std::size_t line_end = svg.find("</g>", line_start);
    ASSERT_NE(line_start, std::string::npos);
    const std::string line = svg.substr(line_start, line_end - line_start);
    double hour_width = 0;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), polyline); it != std::sregex_iterator(); ++it) {
      std::vector<double> xs;
      std::istringstream points((*it)[1]);
      std::string point;
      while (points >> point) xs.push_back(std::stod(point.substr(0, point.find(','))));
      for (std::size_t i = 1; i < xs.size(); ++i) {
        const double step = xs[i] - xs[i - 1];
        if (hour_width == 0) hour_width = step;
        EXPECT_NEAR(step, hour_width, 0.15) << "the median line bridges a gap";
      }
    }
  }
  // foF1 is a daytime characteristic in the example month: its line has gaps to leave.
  EXPECT_NE(result.files.at("foF1.svg").find("<polyline"), std::string::npos);
}

// The text of every <text> element in the group of the given class, in order.
std::vector<std::string> group_texts(const std::string& svg, const std::string& group) {
  const std::size_t start = svg.find("<g class=\"" + group + "\"");
  if (start == std::string::npos) return {};
  const std::string body = svg.substr(start, svg.find("</g>", start) - start);
  const std::regex text(R"(<text[^>]*>([^<]*)</text>)");
  std::vector<std::string> texts;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), text); it != std::sregex_iterator(); ++it) {
    texts.push_back((*it)[1]);
  }
  return texts;
}

// The numbers of the attribute in the elements of a group, in order.
std::vector<double> group_numbers(const std::string& svg, const std::string& group,
                                  const std::string& attribute) {
  const std::size_t start = svg.find("<g class=\"" + group + "\"");
  if (start == std::string::npos) return {};
  const std::string body = svg.substr(start, svg.find("</g>", start) - start);
  const std::regex number(" " + attribute + R"(="([-0-9.]+)\")");
  std::vector<double> numbers;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), number); it != std::sregex_iterator(); ++it) {
    numbers.push_back(std::stod((*it)[1]));
  }
  return numbers;
}

// Each plot shows every hour's count of values under the hours, and its legend names what it
// draws and nothing else: the bands only where an hour has them.
TEST_F(ExportTest, PlotCountsAndLegendAreThoseOfTheStatistics) {
  std::vector<std::string> inputs{kExample.string()};
  if (std::filesystem::exists(kRealData)) {
    inputs.push_back((kRealData / "tromso-2020-04-04_08-15min.sao").string());
  } else {
    std::cout << "[ NOTE ] ../shared/realdata is missing: the real Tromso days are not plotted\n";
  }
  for (const std::string& input : inputs) {
    const ExportRun result = run_export(input);
    ASSERT_EQ(result.run.status, 0) << result.run.error;
    const CsvTable statistics = read_csv(result.files.at("statistics.csv"));
    for (std::size_t k = 0; k < kPlots.size(); ++k) {
      SCOPED_TRACE(input + " " + kPlots[k]);
      const std::string& svg = result.files.at(kPlots[k] + ".svg");
      std::vector<std::string> counts{"values"};
      bool quartiles = false;
      bool deciles = false;
      bool values = false;
      for (std::size_t h = 0; h < 24; ++h) {
        const std::string count = statistics.field(k * 24 + h, "count");
        if (count != "0") counts.push_back(count);
        values = values || count != "0";
        quartiles = quartiles || !statistics.field(k * 24 + h, "upper_quartile").empty();
        deciles = deciles || !statistics.field(k * 24 + h, "upper_decile").empty();
      }
      if (!values) {
        EXPECT_TRUE(group_texts(svg, "legend").empty());
        continue;
      }
      EXPECT_EQ(group_texts(svg, "counts"), counts);
      std::vector<std::string> legend{"median"};
      if (quartiles) legend.push_back("quartiles LQ-UQ");
      if (deciles) legend.push_back("deciles LD-UD");
      legend.push_back("days&#39; values");  // as the XML writer escapes it
      legend.push_back("12");  // the mark of the counts' entry
      legend.push_back("values an hour");
      EXPECT_EQ(group_texts(svg, "legend"), legend);
      EXPECT_EQ(svg.find("<g class=\"deciles\"") != std::string::npos, deciles);
      EXPECT_EQ(svg.find("<g class=\"quartiles\"") != std::string::npos, quartiles);
    }
  }
}

// Three equal values at 12 UT and one at 13 UT: the lone hour's quartiles are a short bar that
// can be seen, and the three dots lie side by side.
TEST_F(ExportTest, ALoneHoursQuartilesAreABarAndEqualValuesStaySeparate) {
  std::string input;
  for (int day = 60; day <= 62; ++day) input += old_record(day, 12, 0, {5.0});
  input += old_record(63, 13, 0, {6.0});
  dir.write("input.sao", input);
  const ExportRun result = run_export("input.sao");
  expect_sound_export(result);
  const std::string& svg = result.files.at("foF2.svg");
  const std::size_t band = svg.find("<g class=\"quartiles\"");
  ASSERT_NE(band, std::string::npos);
  const std::regex polygon(R"(<polygon points="([^"]*)\"/>)");
  std::smatch found;
  const std::string band_text = svg.substr(band);
  ASSERT_TRUE(std::regex_search(band_text, found, polygon));
  std::vector<double> xs;
  std::vector<double> ys;
  std::istringstream points(found[1]);
  for (std::string point; points >> point;) {
    xs.push_back(std::stod(point.substr(0, point.find(','))));
    ys.push_back(std::stod(point.substr(point.find(',') + 1)));
  }
  ASSERT_EQ(xs.size(), 4U);
  const double hour_width = 670.0 / 25;  // the plot area holds hours -0.5 to 24.5
  EXPECT_GE(*std::max_element(xs.begin(), xs.end()) - *std::min_element(xs.begin(), xs.end()),
            0.5 * hour_width);
  EXPECT_GE(*std::max_element(ys.begin(), ys.end()) - *std::min_element(ys.begin(), ys.end()), 3.0);

  const std::vector<double> cx = group_numbers(svg, "days", "cx");
  const std::vector<double> cy = group_numbers(svg, "days", "cy");
  ASSERT_EQ(cx.size(), 4U);
  ASSERT_EQ(cy.size(), 4U);
  EXPECT_EQ(cy[0], cy[1]);
  EXPECT_EQ(cy[1], cy[2]);
  EXPECT_LT(cx[0] + 3, cx[1]);  // further apart than a dot is wide
  EXPECT_LT(cx[1] + 3, cx[2]);
  EXPECT_LT(cx[2] - cx[0], hour_width / 2);  // and within their hour
  EXPECT_EQ(group_texts(svg, "counts"), (std::vector<std::string>{"values", "3", "1"}));
}

TEST_F(ExportTest, EdgeMonths) {
  // A day's worth of soundings on 10 March (day of the year 69): foF2 only, every hour.
  std::string one_day;
  for (int hour = 0; hour < 24; ++hour) one_day += old_record(69, hour, 0, {4.0 + hour * 0.1});
  // foF2 and foF1 on 1 and 2 March; everything else never scaled.
  std::string two_scaled;
  for (int day = 60; day <= 61; ++day) {
    two_scaled += old_record(day, 12, 0, {7.5, 4.25}) + old_record(day, 13, 0, {7.7, 4.3});
  }
  struct Case {
    const char* name;
    std::string input;
    std::size_t hourly_rows;
    int plots_without_data;
  };
  const std::vector<Case> cases{
      {"one day", one_day, 31 * 24, 13},
      {"never scaled", two_scaled, 31 * 24, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("input.sao", c.input);
    const ExportRun result = run_export("input.sao");
    expect_sound_export(result);
    if (result.files.size() != export_files().size()) continue;
    EXPECT_EQ(read_csv(result.files.at("hourly.csv")).rows.size(), c.hourly_rows);
    EXPECT_EQ(read_csv(result.files.at("statistics.csv")).rows.size(), 14U * 24);
    int without_data = 0;
    for (const std::string& plot : kPlots) {
      without_data += result.files.at(plot + ".svg").find(">no data</text>") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(without_data, c.plots_without_data);
    const auto month = nlohmann::json::parse(result.files.at("month.json"));
    EXPECT_EQ(month.at("characteristics").size(), 14U);
  }
  // A month without a sounding is no month: the run ends with its report and writes nothing.
  dir.write("input.sao", "");
  const ExportRun empty = run_export("input.sao", "empty-month");
  EXPECT_EQ(empty.run.status, 1);
  EXPECT_EQ(empty.run.error, "\r\nsaotables(input.sao) : run-time error: no sounding with a "
                             "usable time stamp in the input\r\n");
  EXPECT_TRUE(empty.files.empty());
  EXPECT_FALSE(dir.exists("empty-month"));
}

// A station name with the characters that markup, CSV and JSON must escape.
TEST_F(ExportTest, StationAndSystemNamesAreEscapedEverywhere) {
  const std::string station = "<St & \"Ion\", a;b>";
  const std::string system = "Sys <b>&amp;";
  const ExportRun result = run_export(kExample.string(), "month", {"--station", station, "--system", system});
  expect_sound_export(result);
  const auto month = nlohmann::json::parse(result.files.at("month.json"));
  EXPECT_EQ(month.at("station"), station);
  EXPECT_EQ(month.at("system"), system);
  const std::string& page = result.files.at("index.html");
  EXPECT_NE(page.find("&lt;St &amp; &quot;Ion&quot;, a;b&gt;"), std::string::npos);
  EXPECT_NE(page.find("Sys &lt;b&gt;&amp;amp;"), std::string::npos);
  EXPECT_EQ(page.find(station), std::string::npos);
  EXPECT_EQ(page.find("<b>&amp;"), std::string::npos);
  EXPECT_NE(result.files.at("foF2.svg").find("&lt;St &amp; &quot;Ion&quot;, a;b&gt;"), std::string::npos);
}

TEST_F(ExportTest, FilesOfTheseNamesAreReplacedAndOthersKept) {
  std::filesystem::create_directories(dir.path / "month");
  dir.write("month/hourly.csv", "old\n");
  dir.write("month/notes.txt", "mine\n");
  const ExportRun result = run_export(kExample.string());
  expect_sound_export(result);
  EXPECT_EQ(dir.read("month/notes.txt"), "mine\n");
  EXPECT_NE(result.files.at("hourly.csv"), "old\n");
  // Nothing else is left in the folder: no new file that was never renamed.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path / "month")) ++entries;
  EXPECT_EQ(entries, export_files().size() + 1);
}

TEST_F(ExportTest, AFolderThatCannotBeMadeEndsTheRunAndLeavesTheTablesAsTheyWere) {
  dir.write("tables.txt", "old tables\r\n");
  dir.write("a-file", "");
  struct Case {
    std::string folder;
    std::string report;
  };
  const std::vector<Case> cases{
      {"a-file",
       "\r\nsaotables(a-file) : run-time error F6415: OPEN(a-file)\r\n"
       "- file is not a directory: the export folder is a file\r\n"},
      {"a-file/month",
       "\r\nsaotables(a-file/month) : run-time error F6415: OPEN(a-file/month)\r\n"
       "- file is not a directory: a-file above the export folder is a file\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const ExportRun result = run_export(kExample.string(), c.folder);
    EXPECT_EQ(result.run.status, 1);
    EXPECT_EQ(result.run.error, c.report);
    EXPECT_EQ(result.tables, "old tables\r\n");
  }
}

TEST_F(ExportTest, AFolderThatCannotBeWrittenEndsTheRunAndLeavesTheTablesAsTheyWere) {
  std::filesystem::create_directories(dir.path / "locked");
  dir.write("tables.txt", "old tables\r\n");
  dir.write("month.sao", WorkDir::read_file(kExample));
  ::chmod(dir.path.c_str(), 0777);
  ::chmod((dir.path / "locked").c_str(), 0555);
  ::chmod((dir.path / "tables.txt").c_str(), 0666);
  const bool ran = testing::as_ordinary_user([&] {
    const ExportRun result = run_export("month.sao", "locked");
    EXPECT_EQ(result.run.status, 1);
    EXPECT_EQ(result.run.error,
              "\r\nsaotables(locked/hourly.csv) : run-time error F6414: OPEN(locked/hourly.csv)\r\n"
              "- access not allowed\r\n");
    EXPECT_EQ(result.tables, "old tables\r\n");
  });
  if (!ran) GTEST_SKIP() << "could not run as an ordinary user";
}

// No file a run writes may be one of its inputs: an export file that is an input (itself, or
// through a symbolic or a hard link, named or in an input folder) is refused with F6413 naming
// it, and nothing is written. Found by `saotables -o t --export e e/hourly.csv`, which turned
// the input into CSV, and by a link e/month.json -> ../data.sao.
TEST_F(ExportTest, AnExportFileThatIsAnInputIsRefused) {
  const std::string month = WorkDir::read_file(kExample);
  std::filesystem::create_directories(dir.path / "e");
  std::filesystem::create_directories(dir.path / "data");
  dir.write("e/hourly.csv", month);
  dir.write("data.sao", month);
  dir.write("data/day.sao", month);
  std::filesystem::create_symlink("../data.sao", dir.path / "e" / "month.json");
  std::filesystem::create_hard_link(dir.path / "data" / "day.sao", dir.path / "e" / "index.html");
  struct Case {
    std::string input;
    std::string refused;
  };
  const std::vector<Case> cases{
      {"e/hourly.csv", "e/hourly.csv"},
      {"data.sao", "e/month.json"},
      {"data", "e/index.html"},
      {"data/day.sao", "e/index.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const ProgramRun result = run_piped(dir.str(), "", {"-q", "-o", "t", "--export", "e", c.input});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.error, "\r\nsaotables(" + c.refused + ") : run-time error F6413: OPEN(" +
                                c.refused + ")\r\n- file already open: the export writes "
                                "this file, and it is one of the inputs, which are never "
                                "written\r\n");
    EXPECT_FALSE(dir.exists("t"));
  }
  EXPECT_EQ(dir.read("e/hourly.csv"), month);
  EXPECT_EQ(dir.read("data.sao"), month);
  EXPECT_EQ(dir.read("data/day.sao"), month);
  EXPECT_EQ(dir.names("e"), (std::vector<std::string>{"hourly.csv", "index.html", "month.json"}));
}

// The tables and the exports take the old ones' places together, at the end: a run whose
// tables fail leaves the old exports as they were. Found by
// `saotables --station NEW -o /dev/full --export exp month.sao`, which replaced exp/ and then
// failed.
TEST_F(ExportTest, ARunWhoseTablesFailLeavesTheOldExports) {
  const ExportRun old_export = run_export(kExample.string(), "month", {"--station", "OLD"});
  ASSERT_EQ(old_export.run.status, 0) << old_export.run.error;
  const std::vector<std::string> arguments{"-q",       "--station", "NEW",
                                           "-o",       "/dev/full", "--export",
                                           "month",    kExample.string()};
  const ProgramRun result = run_piped(dir.str(), "", arguments);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.error,
            "\r\nsaotables(/dev/full) : run-time error F6422: WRITE(/dev/full)\r\n"
            "- no space left on device\r\n");
  ExportRun after;
  for (const std::string& name : export_files()) {
    after.files[name] = WorkDir::read_file(dir.path / "month" / name);
  }
  EXPECT_TRUE(after.files == old_export.files);
  EXPECT_EQ(dir.names("month").size(), export_files().size());
}

// An output name that is the export folder, or one of its files, is refused before anything
// is read or made (the input named here does not exist: its report would come first
// otherwise). Found by `saotables -o X --export X`, which made the folder X and then failed
// with a misleading write error.
TEST_F(ExportTest, AnOutputNameInTheExportIsRefusedBeforeAnythingIsRead) {
  std::filesystem::create_directories(dir.path / "made");
  struct Case {
    std::string output;
    std::string folder;
    std::string why;
  };
  const std::vector<Case> cases{
      {"X", "X", "the output file is the export folder"},
      {"X", "./X/", "the output file is the export folder"},
      {"made", "made", "the output file is the export folder"},
      {"X/hourly.csv", "X", "the output file is a file of the export"},
      {"./made/../made/index.html", "made", "the output file is a file of the export"},
      {"made/foF2.svg", "made/", "the output file is a file of the export"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output + " --export " + c.folder);
    const ProgramRun result =
        run_piped(dir.str(), "", {"-q", "-o", c.output, "--export", c.folder, "missing.sao"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.error, "\r\nsaotables(" + c.output + ") : run-time error F6413: OPEN(" +
                                c.output + ")\r\n- file already open: " + c.why + "\r\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"made"});
    EXPECT_EQ(dir.names("made"), std::vector<std::string>{});
  }
  // A file beside the exports, or deeper in their folder, is no export's.
  const ProgramRun beside =
      run_piped(dir.str(), "", {"-q", "-o", "made/tables.txt", "--export", "made", kExample.string()});
  EXPECT_EQ(beside.status, 0) << beside.error;
}

// The README's picture is what examples/make-plot.sh makes of the example month today.
TEST_F(ExportTest, TheReadmePlotIsCurrent) {
  const std::filesystem::path committed = kSource / "examples" / "example-foF2.svg";
  const std::filesystem::path made = dir.path / "made.svg";
  const testing::CommandRun script = testing::run_command(
      "bash " + testing::shell_word((kSource / "examples" / "make-plot.sh").string()) + " " +
      testing::shell_word(SAOTABLES_BINARY) + " " + testing::shell_word(made.string()));
  ASSERT_EQ(script.status, 0) << script.output;
  EXPECT_TRUE(WorkDir::read_file(made) == WorkDir::read_file(committed))
      << "run examples/make-plot.sh to bring examples/example-foF2.svg up to date";
}

}  // namespace
}  // namespace saotables
