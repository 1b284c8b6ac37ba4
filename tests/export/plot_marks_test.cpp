// What the plots mark besides the values: a month's median of fewer than three values hollow
// and the line to and from it dashed; on the archive's heat map an hour without a median a white
// cell with a border; the archive's curves a line per month in its season's colour.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "export/archive_curves.hpp"
#include "export/archive_overview.hpp"
#include "export/archive_plot.hpp"
#include "export/month_plot.hpp"

namespace saotables {
namespace {

int count(const std::string& text, const std::string& pattern) {
  const std::regex expression(pattern);
  return static_cast<int>(std::distance(
      std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator()));
}

// foF2 (characteristic 1) with the median medians[h] of counts[h] values at hour h.
HourStatistics statistics_of(const std::vector<int>& medians, const std::vector<int>& counts) {
  HourStatistics statistics{};
  for (std::size_t h = 0; h < medians.size(); ++h) {
    const int column = column_of_hour(static_cast<int>(h));
    statistics[kCount][column] = static_cast<std::int16_t>(counts[h]);
    statistics[kMedian][column] = static_cast<std::int16_t>(medians[h]);
  }
  return statistics;
}

TEST(PlotMarks, AMedianOfFewValuesIsHollowAndItsLinesDashed) {
  struct Case {
    std::vector<int> counts;
    int hollow;
    int dashed_pieces;
    int solid_pieces;
  };
  for (const Case& c : {Case{{5, 5, 5, 5}, 0, 0, 1}, Case{{1, 2, 3, 4}, 2, 1, 1},
                        Case{{4, 1, 4, 4}, 1, 1, 1}, Case{{3, 3, 2, 3}, 1, 1, 1}}) {
    auto month = std::make_unique<CharacteristicMonth>();
    month->statistics = statistics_of({40, 45, 50, 55}, c.counts);
    MonthDescription description;
    description.year = 2020;
    description.month = 4;
    description.days = 30;
    const std::string svg = month_plot_svg(1, *month, 30, description);
    SCOPED_TRACE(testing::PrintToString(c.counts));
    EXPECT_EQ(count(svg, R"(<circle [^>]*r="3.6" fill="#ffffff" stroke="#0b2f5e")"), c.hollow);
    EXPECT_EQ(count(svg, R"(<polyline points="[^"]*" stroke-dasharray="5 4"/>)"), c.dashed_pieces);
    EXPECT_EQ(count(svg, R"(<polyline points="[^"]*"/>)"), c.solid_pieces);
    EXPECT_EQ(svg.find("hollow, dashed: a median of 1 or 2 values") != std::string::npos,
              c.hollow > 0);
  }
}

TEST(PlotMarks, TheArchivesPlotsMarkTheHoursWithoutAMedianAndColourTheSeasons) {
  std::vector<MonthOverview> months(2);
  months[0].month = {2020, 1};
  take_medians(months[0], 1, statistics_of({40, 45, 50}, {3, 3, 3}));
  months[1].month = {2020, 7};
  take_medians(months[1], 1, statistics_of({60, 0, 70}, {3, 0, 1}));
  const std::string heat = archive_plot_svg(1, months, "");
  // 48 hours, 5 with a median: 43 white cells, and one in the legend beside its words.
  EXPECT_EQ(count(heat, R"(<rect class="no-median" [^>]*fill="#ffffff" stroke="#98a1ad")"), 44);
  EXPECT_NE(heat.find(">no median; pointing at a cell"), std::string::npos);

  const std::string curves = archive_curves_svg(1, months, "");
  EXPECT_EQ(count(curves, R"(<g class="month" stroke="#2b6cb0" fill="#2b6cb0"><title>2020-01</title><polyline )"), 1);
  // July: a lone hour, then another: two dots, no line.
  EXPECT_EQ(count(curves, R"(<g class="month" stroke="#e8590c" fill="#e8590c"><title>2020-07</title><circle )"), 1);
  EXPECT_EQ(count(curves, R"(<circle [^>]*r="2.4")"), 2);
  for (const char* season : {">Dec-Feb<", ">Mar-May<", ">Jun-Aug<", ">Sep-Nov<"}) {
    EXPECT_NE(curves.find(season), std::string::npos) << season;
  }
  EXPECT_NE(archive_curves_svg(2, months, "").find(">no data<"), std::string::npos);
}

}  // namespace
}  // namespace saotables
