// The day lines and statistics lines of a page body, cell by cell.
#include "report/table_body_writer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "report/written_lines.hpp"
#include "stats/table_cells.hpp"

namespace saotables {
namespace {

using testing::repeated;
using testing::WrittenFile;

// A cell takes five columns: three for the value, then "/", then the letter. A chosen sounding
// that shows no value still fills the five with blanks, which keeps later hours in place.
const std::string kBlankCell = "     ";
// These stand in the order the lines are written, which is the label index statistics_line takes.
// They need not match the row numbers of the statistics table, hence row_of in WorkedExample.
const std::string kLabels[] = {" Med ", " NO  ", " UQ  ", " LQ  ", " QR  ", " UD  ", " LD  "};

struct TableBodyWriterTest : ::testing::Test {
  // Zero-filled: no sounding chosen anywhere, every statistic 0.
  std::unique_ptr<MonthStore> store = std::make_unique<MonthStore>();
  // Indexed by day and hour column 1 to 24. An entry is the number of a sounding of that day,
  // counted from 1, so that 0 can mean none.
  HourPickTable picks{};
  HourStatistics statistics{};
  // Nonzero puts a blank in the letter column of the statistics value cells, 0 puts "/" there.
  std::int16_t slash_free = 1;

  void SetUp() override { store->days_in_month = 31; }
  ValueTable& values() { return store->values[1]; }
  LetterTable& letters() { return store->letters[1]; }
  // Chooses sounding j of the day for the hour column, with its value and letter.
  void choose(int day, int column, int j, int value, char letter) {
    // The picks go by hour column but values and letters by sounding, so two hours of one day need
    // different j, or the second call overwrites the value of the first.
    picks[day][column] = static_cast<std::int16_t>(j);
    values()[day][j] = static_cast<std::int16_t>(value);
    letters()[day][j] = letter;
  }
  // The body of the characteristic's cells (as the tables compute them from the chosen
  // soundings), statistics and slash_free.
  std::vector<std::string> body() {
    auto month = std::make_unique<CharacteristicMonth>();
    // The statistics are taken as the test set them, not computed from the cells, so a test can
    // give numbers that no day line supports.
    month->statistics = statistics;
    month->slash_free = slash_free;
    // Cells are filled for days past the month's end too, so that leaving them out is the writer's
    // doing and can be tested.
    for (int day = 1; day <= kDays; ++day) {
      for (int h = 0; h < kHours; ++h) {
        month->cells[day][h] = day_cell(picks, values(), letters(), day, h, kValueLimit);
      }
    }
    WrittenFile output;
    write_table_body(output.file, *month, store->days_in_month);
    return output.lines();
  }
  // The statistics line of the label, and the line of a day, from a body of `days` days.
  static const std::string& statistics_line(const std::vector<std::string>& lines, int days,
                                            int label) {
    // Three empty lines part the days from the statistics: with 31 days, label 0 is at index 34. A
    // body that is too short makes at() throw instead of reading past its end.
    return lines.at(static_cast<std::size_t>(days + 3 + label));
  }
};

// Cell of hour h (0..23) in a line.
std::string hour_cell(const std::string& line, int h) { return line.substr(5 * h + 5, 5); }

TEST_F(TableBodyWriterTest, WorkedExample) {
  choose(7, 24, 1, 85, ' ');
  choose(7, 2, 2, 123, '/');
  choose(7, 5, 3, 9999, ' ');
  const int row_of[] = {kMedian, kCount, kUpperQuartile, kLowerQuartile, kQuartileRange,
                        kUpperDecile, kLowerDecile};
  const int at_00[] = {85, 12, 90, 80, 10, 99, 70};
  for (int line = 0; line < 7; ++line) {
    // Column 24 is printed as hour 0, so these numbers land in the first cell of their lines.
    statistics[row_of[line]][24] = static_cast<std::int16_t>(at_00[line]);
  }

  const std::vector<std::string> lines = body();
  ASSERT_EQ(lines.size(), 41U);
  // Hour 0 comes from column 24, hour 1 is blank, hour 2 has the 123, and 21 blanks cover hours 3
  // to 23. The 9999 chosen for hour 5 is among those blanks.
  EXPECT_EQ(lines[6], "  7  " " 85/ " + kBlankCell + "123//" + repeated(kBlankCell, 21));
  // The count and the quartile range are plain numbers and end in two blanks. The other five are
  // values and carry the slash and the letter.
  const char* const cells_00[] = {" 85/ ", " 12  ", " 90/ ", " 80/ ", " 10  ", " 99/ ", " 70/ "};
  for (int line = 0; line < 7; ++line) {
    const std::string& text = statistics_line(lines, 31, line);
    EXPECT_EQ(text.substr(0, 5), kLabels[line]);
    EXPECT_EQ(hour_cell(text, 0), cells_00[line]) << kLabels[line];
  }
}

// The limit works upwards: 900 is shown and 901 is blank. A 0 counts as no value in a day line,
// though statistics print it. Negative values are shown, and -100 turns into stars because it
// needs four columns.
TEST_F(TableBodyWriterTest, ValueCells) {
  struct Case {
    int value;
    char letter;
    std::string cell;
  };
  // Hour h + 1 of day 3 gets case h, each from a sounding of its own.
  const Case cases[] = {
      {900, ' ', "900/ "},  {901, ' ', kBlankCell}, {999, '/', kBlankCell},
      {9999, ' ', kBlankCell}, {0, '/', kBlankCell},  {1, '/', "  1//"},
      {899, '/', "899//"},  {-9, ' ', " -9/ "},     {-100, ' ', "***/ "},
  };
  int h = 0;
  for (const Case& c : cases) {
    ++h;
    // The case number serves as both column and sounding. It stays below 24, so column h is also
    // hour h when the line is read back.
    choose(3, h, h, c.value, c.letter);
  }
  const std::vector<std::string> lines = body();
  h = 0;
  for (const Case& c : cases) {
    ++h;
    EXPECT_EQ(hour_cell(lines[2], h), c.cell) << "value " << c.value;
  }
}

// Column 24 is 00 UT and comes first; column 1 is 01 UT.
TEST_F(TableBodyWriterTest, MidnightCellShowsColumnTwentyFour) {
  choose(1, 24, 1, 11, ' ');
  choose(1, 1, 2, 22, ' ');
  choose(1, 23, 3, 33, ' ');
  const std::string line = body()[0];
  EXPECT_EQ(line.substr(0, 15), "  1   11/  22/ ");
  EXPECT_EQ(hour_cell(line, 23), " 33/ ");
}

TEST_F(TableBodyWriterTest, DayLinesOfTheMonthOnly) {
  store->days_in_month = 28;
  choose(29, 12, 1, 50, ' ');
  choose(31, 12, 1, 50, ' ');
  const std::vector<std::string> lines = body();
  ASSERT_EQ(lines.size(), 38U);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool empty_line = i >= 28 && i < 31;
    // A full line is 5 columns of label and 24 cells of 5, which makes 125, trailing blanks
    // included.
    EXPECT_EQ(lines[i].size(), empty_line ? 0U : 125U) << "line " << i + 1;
  }
  // Days without any chosen sounding keep their line; days 1 to 9 have a blank in column 2.
  EXPECT_EQ(lines[0], "  1  " + repeated(kBlankCell, 24));
  EXPECT_EQ(lines[8].substr(0, 5), "  9  ");
  EXPECT_EQ(lines[9].substr(0, 5), " 10  ");
  EXPECT_EQ(lines[27].substr(0, 5), " 28  ");
  EXPECT_EQ(lines[31].substr(0, 5), " Med ");
}

TEST_F(TableBodyWriterTest, MonthWithoutDaysGivesStatisticsOfZeros) {
  store->days_in_month = 0;
  const std::vector<std::string> lines = body();
  const std::string zero_value = repeated("  0/ ", 24);
  const std::string zero_number = repeated("  0  ", 24);
  const std::vector<std::string> expected{
      "", "", "",
      " Med " + zero_value, " NO  " + zero_number, " UQ  " + zero_value, " LQ  " + zero_value,
      " QR  " + zero_number, " UD  " + zero_value, " LD  " + zero_value};
  EXPECT_EQ(lines, expected);
}

TEST_F(TableBodyWriterTest, SlashFreeChoosesTheLetterOfEveryStatisticsValueCell) {
  store->days_in_month = 0;
  slash_free = 0;
  // UQ and LD stay 0 on purpose: their zeros must take the slash as well, while NO and QR must not
  // change.
  for (int column = 1; column <= kHourColumns; ++column) {
    statistics[kMedian][column] = 123;
    statistics[kCount][column] = 7;
    statistics[kQuartileRange][column] = 45;
  }
  const std::vector<std::string> lines = body();
  EXPECT_EQ(lines[3], " Med " + repeated("123//", 24));
  EXPECT_EQ(lines[4], " NO  " + repeated("  7  ", 24));
  EXPECT_EQ(lines[5], " UQ  " + repeated("  0//", 24));
  EXPECT_EQ(lines[7], " QR  " + repeated(" 45  ", 24));
  EXPECT_EQ(lines[9], " LD  " + repeated("  0//", 24));
}

TEST_F(TableBodyWriterTest, StatisticsInTheirHourAndTooWideOnes) {
  store->days_in_month = 0;
  statistics[kMedian][24] = 5;
  statistics[kMedian][1] = 1000;
  statistics[kCount][1] = 31;
  // A count has two columns for its number, so 100 becomes "**", while the 1000 and the -100
  // overflow three columns and give "***".
  statistics[kCount][2] = 100;
  statistics[kQuartileRange][3] = -100;
  statistics[kLowerDecile][23] = 3;
  const std::vector<std::string> lines = body();
  EXPECT_EQ(lines[3].substr(0, 15), " Med   5/ ***/ ");
  EXPECT_EQ(lines[4].substr(0, 20), " NO    0   31   **  ");
  EXPECT_EQ(hour_cell(lines[7], 3), "***  ");
  EXPECT_EQ(hour_cell(lines[9], 23), "  3/ ");
}

TEST(ClearRow, SetsEveryCellToBlanks) {
  TableRow row;
  // The filling with '#' makes a cell that clear_row left untouched show up in the comparison.
  for (TableCell& cell : row) cell.fill('#');
  clear_row(row);
  for (const TableCell& cell : row) {
    EXPECT_EQ(std::string(cell.begin(), cell.end()), kBlankCell);
  }
}

}  // namespace
}  // namespace saotables
