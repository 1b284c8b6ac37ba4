// The lines of a page above its body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/table_page_writer.hpp"
#include "report/written_lines.hpp"

namespace saotables {
namespace {

using testing::repeated;
using testing::WrittenFile;

// Both names are exactly 30 characters. The offsets used below, such as 41 and 48, count on that
// width.
const std::string kSystem = "A" + std::string(29, ' ');
const std::string kStation = "B" + std::string(29, ' ');
const std::string kTitleLine = " Day" + std::string(50, ' ') + " Time in UT";

// Gives four lines, or five when repeat_name is set. The name and unit passed in these tests are
// already padded to ten characters.
std::vector<std::string> header_lines(const PageHeading& heading, std::string_view name,
                                      std::string_view unit, bool repeat_name) {
  WrittenFile output;
  write_page_header(output.file, heading, name, unit, repeat_name);
  return output.lines();
}

PageHeading worked_example() { return {kSystem, kStation, 40.5F, 15.2F, 3, 1996}; }

// Five blanks, then 0 to 23 each right-justified in five columns.
std::string hour_header_line() {
  // The five blanks stand over the day number of the body, so hour h ends at column 5h + 10, the
  // last column of its cell.
  std::string line(5, ' ');
  for (int h = 0; h < 24; ++h) {
    const std::string number = std::to_string(h);
    line += std::string(5 - number.size(), ' ') + number;
  }
  return line;
}

TEST(TablePageHeader, WorkedExample) {
  const std::vector<std::string> lines =
      header_lines(worked_example(), "      foF2", "   0.1 MHz", false);
  const std::vector<std::string> expected{
      "\f     " + kSystem + "     " + "      foF2" + "  in units of" + "   0.1 MHz",
      "     " + kStation + "   Latitude: " + " 40.5" + "   Longitude: " + " 15.2" +
          "       March" + ", " + "1996",
      kTitleLine,
      hour_header_line(),
  };
  EXPECT_EQ(lines, expected);
  // The form feed counts as a character: 1 + 5 + 30 + 5 + 10 + 13 + 10 = 74.
  EXPECT_EQ(lines[0].size(), 74U);
  EXPECT_EQ(lines[1].size(), 90U);
  EXPECT_EQ(lines[2].size(), 65U);
}

TEST(TablePageHeader, HourHeaderLineEndsEachHourInItsCell) {
  const std::string line = header_lines(worked_example(), "      foF2", "   0.1 MHz", false)[3];
  ASSERT_EQ(line.size(), 125U);
  EXPECT_EQ(line.substr(0, 10), "         0");  // column 10
  EXPECT_EQ(line.substr(50, 5), "    9");       // column 55
  EXPECT_EQ(line.substr(120, 5), "   23");      // columns 124 and 125
}

TEST(TablePageHeader, LastPageRepeatsNameAndUnit) {
  const std::vector<std::string> lines =
      header_lines(worked_example(), "      h'Es", "    1.0 km", true);
  ASSERT_EQ(lines.size(), 5U);
  // Offset 41 skips the form feed, two gaps of five blanks and the system name. What is left must
  // equal the repeated text, which goes in before the title line and moves that to index 3.
  EXPECT_EQ(lines[0].substr(41), "      h'Es  in units of    1.0 km");
  EXPECT_EQ(lines[2], std::string(20, ' ') + "      h'Es  in units of    1.0 km");
  EXPECT_EQ(lines[2].size(), 53U);
  EXPECT_EQ(lines[3], kTitleLine);
}

TEST(TablePageHeader, LatitudeAndLongitudeInFiveColumns) {
  struct Case {
    float value;
    std::string field;
  };
  // The field has one decimal, and rounding comes before the width check: 999.96 becomes 1000.0,
  // six characters, hence stars, while 9.96 becomes 10.0 and fits. A zero before the point is
  // dropped, so 0.04 reads ".0" and -0.5 reads "-.5".
  const Case cases[] = {{-33.9F, "-33.9"}, {5.0F, "  5.0"},    {-99.9F, "-99.9"},
                        {-100.5F, "*****"}, {288.5F, "288.5"}, {999.96F, "*****"},
                        {0.04F, "   .0"},   {-0.5F, "  -.5"},  {9.96F, " 10.0"}};
  for (const Case& c : cases) {
    PageHeading heading = worked_example();
    heading.latitude = c.value;
    heading.longitude = c.value;
    const std::string line = header_lines(heading, "      foF2", "   0.1 MHz", false)[1];
    ASSERT_EQ(line.size(), 90U) << c.value;
    // Offset 48 is 5 blanks, the 30 of the station and the 13 of the latitude label. The longitude
    // follows at 48 + 5 + 14 = 67, and the month at 72.
    EXPECT_EQ(line.substr(48, 5), c.field) << "latitude " << c.value;
    EXPECT_EQ(line.substr(67, 5), c.field) << "longitude " << c.value;
    // The rest of the line is unaffected.
    EXPECT_EQ(line.substr(53, 14), "   Longitude: ");
    EXPECT_EQ(line.substr(72), "       March, 1996");
  }
}

TEST(TablePageHeader, MonthAndYear) {
  struct Case {
    std::int16_t month, year;
    std::string tail;
  };
  // The month name is right-justified in 12 columns and the year in 4. Month 0 leaves the 12
  // blank, and a year of five digits gives stars, so the line keeps its 90 columns.
  const Case cases[] = {
      {1, 2006, "     January, 2006"},
      {12, 2009, "    December, 2009"},
      {9, 2017, "   September, 2017"},
      {0, 0, "            ,    0"},  // a month without accepted soundings
      {5, 12345, "         May, ****"},
  };
  for (const Case& c : cases) {
    PageHeading heading = worked_example();
    heading.month = c.month;
    heading.year = c.year;
    const std::string line = header_lines(heading, "      foF2", "   0.1 MHz", false)[1];
    EXPECT_EQ(line.substr(72), c.tail) << c.month << " " << c.year;
  }
}

}  // namespace
}  // namespace saotables
