// The overview of an archive: months.csv is every month's statistics.csv after its month, the
// archive plot shades a cell per month and hour with a median and tells its count, and the
// overview's files replace their old selves in the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "export/archive_export.hpp"
#include "export/archive_page.hpp"
#include "export/archive_plot.hpp"
#include "export/characteristic_labels.hpp"
#include "export/csv_export.hpp"
#include "export/overview_months.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

// A month whose foF2 (characteristic 1) has at hour h the median `medians[h]` of `counts[h]`
// values (no median where the count is 0), every statistic its count allows set to the
// median plus the row, and nothing for the other characteristics.
std::unique_ptr<MonthTables> month_tables(const std::vector<int>& medians,
                                          const std::vector<int>& counts) {
  // The loop runs over `medians` and indexes `counts` with the same h, so `counts` must be at
  // least as long. Hours past the end of the vectors are left as make_unique made them.
  auto tables = std::make_unique<MonthTables>();
  tables->days = 30;
  HourStatistics& statistics = tables->characteristics[1].statistics;
  for (std::size_t h = 0; h < medians.size(); ++h) {
    const int column = column_of_hour(static_cast<int>(h));
    // Written outside the loop over the names, so an hour without values still gets its count of
    // 0.
    statistics[kCount][column] = static_cast<std::int16_t>(counts[h]);
    for (const StatisticsName& name : kStatisticsNames) {
      if (name.row != kCount && statistic_defined(name.row, counts[h])) {
        // Adding the row makes each statistic of an hour a different number, so a column swapped
        // in the CSV shows up: a median of 45 gives 48 in row 3 and 49 in row 4.
        statistics[name.row][column] = static_cast<std::int16_t>(medians[h] + name.row);
      }
    }
    // Must follow the loop, which has stored median plus row here for a defined median; this puts
    // back the plain median, or 0 for an hour without values.
    statistics[kMedian][column] = static_cast<std::int16_t>(counts[h] > 0 ? medians[h] : 0);
  }
  return tables;
}

// The months' whole statistics, as months.csv reads them back.
StatisticsInMemory kept_statistics;

MonthOverview overview(YearMonth month, const MonthTables& tables) {
  MonthDescription description;
  description.year = month.year;
  description.month = month.month;
  description.days = tables.days;
  description.soundings_filed[1] = 7;
  description.soundings_filed[3] = 5;
  return month_overview(description, tables, kept_statistics);
}

// getline drops the line feed and yields nothing after a final one, so a text ending in a line end
// gives no extra empty line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(ArchiveExport, MonthsCsvIsEveryMonthsStatisticsAfterItsMonth) {
  const auto december = month_tables({52, 48, 45}, {1, 3, 12});
  const auto january = month_tables({61, 0, 40}, {2, 0, 30});
  const std::vector<MonthOverview> months{overview({2020, 12}, *december),
                                          overview({2021, 1}, *january)};
  EXPECT_EQ(months[0].soundings, 12);
  EXPECT_EQ(months[0].days_with_soundings, 2);

  std::vector<std::string> expected;
  // The expected text is built from statistics_csv of the same tables, so this comparison checks
  // only how the months are joined; the literal rows further down pin the format itself.
  for (const auto& [name, tables] : {std::pair{"2020-12", december.get()},
                                     std::pair{"2021-01", january.get()}}) {
    const std::vector<std::string> rows = lines_of(statistics_csv(*tables));
    // The header is taken once, from the first month; the loop below starts at 1 to skip each
    // month's own header.
    if (expected.empty()) expected.push_back("month," + rows[0]);
    // The parentheses are needed: `name` is a const char*, and `name + ","` would add two pointers
    // and not compile.
    for (std::size_t i = 1; i < rows.size(); ++i) expected.push_back(name + ("," + rows[i]));
  }
  const std::vector<std::string> got = lines_of(months_csv(months));
  EXPECT_EQ(got, expected);
  ASSERT_EQ(got.size(), 1U + 2 * kCharacteristics * kHours);
  EXPECT_EQ(got[0], "month,characteristic,unit,hour,median,count,upper_quartile,"
                    "lower_quartile,quartile_range,upper_decile,lower_decile");
  // Row 0 is the header, so row 3 is hour 2 of the first characteristic. Its 12 values are enough
  // for every statistic, and 45 is written as 4.5 MHz.
  EXPECT_EQ(got[3], "2020-12,foF2,MHz,2,4.5,12,4.8,4.9,5.2,5.0,5.1");
  // Skips the header, all of December and January's hour 0. An hour without values keeps its count
  // of 0 but leaves the statistics empty.
  EXPECT_EQ(got[1 + kCharacteristics * kHours + 1], "2021-01,foF2,MHz,1,,0,,,,,");
  EXPECT_EQ(lines_of(months_csv({})), std::vector<std::string>{got[0]});
}

// The summary counts the months' repeated time stamps as the run's notices do, filed or left
// out, and says nothing where there were none.
TEST(ArchivePage, TheSummaryCountsTheRepeatsOfEveryMonth) {
  const auto tables = month_tables({52}, {1});
  struct Case {
    std::vector<std::int64_t> repeats;
    bool dropped;
    std::string text;  // "" for none
  };
  const Case cases[] = {
      {{3, 473}, false, "476 soundings repeat a time stamp already read"},
      {{1, 0}, false, "1 sounding repeats a time stamp already read"},
      {{0, 476}, true, "476 repeated soundings left out"},
      {{1}, true, "1 repeated sounding left out"},
      {{0, 0}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<MonthOverview> months;
    for (std::int64_t repeated : c.repeats) {
      months.push_back(overview({2020, static_cast<std::int16_t>(months.size() + 1)}, *tables));
      months.back().repeated_time_stamps = repeated;
    }
    const LeftOutInputs none;
    std::string page;
    XmlWriter html(page);
    archive_html_start(html, {"S", ""}, months, {none, c.dropped});
    if (c.text.empty()) {
      EXPECT_EQ(page.find("class=\"meta repeats\""), std::string::npos);
    } else {
      EXPECT_NE(page.find("<p class=\"meta repeats\">" + c.text + "</p>"), std::string::npos);
    }
    EXPECT_EQ(page.find("left-out"), std::string::npos);
  }
}

TEST(ArchivePlot, ACellPerMonthAndHourWithAMedianShadedLowToHigh) {
  const auto april = month_tables({52, 48, 45}, {1, 3, 0});
  const auto may = month_tables({30, 90}, {4, 1});
  const std::vector<MonthOverview> months{overview({2020, 4}, *april), overview({2020, 5}, *may)};
  const std::string svg = archive_plot_svg(1, months, "Tromso & Co");

  const std::regex cell(R"re(<rect x="[^"]+" y="[^"]+" width="27.0" height="14.0" fill="(#[0-9a-f]{6})"><title>([^<]*)</title></rect>)re");
  std::vector<std::string> titles;
  std::vector<std::string> fills;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), cell); it != std::sregex_iterator();
       ++it) {
    fills.push_back((*it)[1]);
    titles.push_back((*it)[2]);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"2020-04 00 UT: median 5.2 MHz (1 value)",
                                              "2020-04 01 UT: median 4.8 MHz (3 values)",
                                              "2020-05 00 UT: median 3.0 MHz (4 values)",
                                              "2020-05 01 UT: median 9.0 MHz (1 value)"}));
  ASSERT_EQ(fills.size(), 4U);
  EXPECT_EQ(fills[2], "#bed6ed");  // the lowest median: the lightest shade, clearly not white
  EXPECT_EQ(fills[3], "#0b2f5e");  // the highest: the darkest
  EXPECT_NE(fills[0], fills[1]);
  EXPECT_NE(svg.find("Tromso &amp; Co: foF2 median by month and hour (MHz), 2020-04 to 2020-05"),
            std::string::npos);
  EXPECT_NE(svg.find(">2020-04</text>"), std::string::npos);
  EXPECT_NE(svg.find(">2020-05</text>"), std::string::npos);

  // A characteristic without a median anywhere: no cell, a word in the legend.
  const std::string empty = archive_plot_svg(2, months, "");
  EXPECT_EQ(empty.find("<title>2020"), std::string::npos);
  EXPECT_NE(empty.find("no median in any month"), std::string::npos);
}

TEST(ArchiveExport, TheOverviewsFilesReplaceTheirOldSelves) {
  testing::WorkDir dir;
  const auto tables = month_tables({52}, {1});
  const std::vector<MonthOverview> months{overview({2019, 11}, *tables),
                                          overview({2020, 2}, *tables)};
  dir.write("months.csv", "old");
  dir.write("notes.txt", "kept");
  RunOptions options;
  options.station_name = "Station <S>" + std::string(19, ' ');
  export_archive(dir.str() + "/overview", months, options);
  export_archive(dir.str(), months, options);

  std::vector<std::string> expected{"index.html", "left-out.csv", "months.csv", "notes.txt"};
  for (int k = 1; k <= kCharacteristics; ++k) {
    expected.push_back(characteristic_labels()[k].file_stem + ".svg");
    expected.push_back("curves-" + characteristic_labels()[k].file_stem + ".svg");
  }
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> names = dir.names();
  names.erase(std::remove(names.begin(), names.end(), "overview"), names.end());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(dir.read("months.csv"), months_csv(months));
  EXPECT_EQ(dir.read("notes.txt"), "kept");
  EXPECT_EQ(dir.read("overview/index.html"), dir.read("index.html"));
  const std::string page = dir.read("index.html");
  EXPECT_NE(page.find("<a href=\"2019-11/index.html\">2019-11</a>"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"2020-02/index.html\">2020-02</a>"), std::string::npos);
  EXPECT_NE(page.find("Station &lt;S&gt;"), std::string::npos);
  EXPECT_NE(page.find(archive_plot_svg(1, months, "Station <S>")), std::string::npos);
  EXPECT_EQ(month_export_folder("out", {2020, 2}), "out/2020-02");
}

// The peak resident size of this process in KiB (VmHWM), after it was set back to the size
// now resident where `reset`; -1 where the system tells neither.
long peak_kib(bool reset) {
  if (reset && !(std::ofstream("/proc/self/clear_refs") << "5" << std::flush)) return -1;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The overview of many months is written in parts as they fill: writing it takes little more
// memory than its months hold, whatever their number (some 0.5 MB here). Found with 10,000
// months, whose page and heat maps stood whole in memory (155 MB at the peak); the heat map
// of these 1,500 months alone is 4.5 MB.
TEST(ArchiveExport, TheOverviewOfManyMonthsIsWrittenInTheMemoryOfAFewParts) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine: peak memory tells nothing";
#endif
  std::vector<int> medians(kHours);
  std::vector<int> counts(kHours, 3);
  for (int h = 0; h < kHours; ++h) medians[static_cast<std::size_t>(h)] = 40 + h;
  const auto tables = month_tables(medians, counts);
  OverviewMonths months;
  for (int i = 0; i < 1500; ++i) {
    months.push_back(overview({static_cast<std::int16_t>(1900 + i / 12),
                               static_cast<std::int16_t>(i % 12 + 1)}, *tables));
  }
  testing::WorkDir dir;
  const long before = peak_kib(true);
  if (before < 0) GTEST_SKIP() << "/proc/self/clear_refs cannot set the peak memory back";
  export_archive(dir.str(), months, RunOptions{});
  const long grown = peak_kib(false) - before;
  EXPECT_LT(grown, 3 * 1024) << "writing the overview of 1,500 months took " << grown << " KiB";
  // Every month has its row of cells in the heat map, written whole.
  const std::string plot = dir.read("foF2.svg");
  EXPECT_NE(plot.find("<title>2024-12 23 UT: median 6.3 MHz (3 values)</title>"), std::string::npos);
  EXPECT_TRUE(plot.ends_with("</svg>\n"));
  EXPECT_TRUE(dir.read("index.html").ends_with("</main>\n</body>\n</html>\n"));
}

}  // namespace
}  // namespace saotables
