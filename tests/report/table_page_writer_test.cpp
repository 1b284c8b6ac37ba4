// The whole output file: the month's tables computed from a store, then the page of each
// characteristic in turn.
#include "report/table_page_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "report/written_lines.hpp"
#include "core/characteristic_catalogue.hpp"

namespace saotables {
namespace {

using testing::repeated;
using testing::WrittenFile;

struct TablePageWriterTest : ::testing::Test {
  std::unique_ptr<MonthStore> store = std::make_unique<MonthStore>();
  RunOptions options;
  WrittenFile output;

  void SetUp() override {
    initialise(*store);
    options.system_name = "System" + std::string(24, ' ');
    options.station_name = "Station" + std::string(23, ' ');
  }
  void month(int run_month, int days) {
    store->run_month = static_cast<std::int16_t>(run_month);
    store->days_in_month = static_cast<std::int16_t>(days);
    store->run_year = 1996;
  }
  // Files a sounding under the day with the same value and letter for every characteristic.
  void file(int day, int time, int value, char letter) {
    const int n = ++store->sounding_count[day];
    store->sounding_time[day][n] = time;
    for (int k = 1; k <= kCharacteristics; ++k) {
      store->values[k][day][n] = static_cast<std::int16_t>(value);
      store->letters[k][day][n] = letter;
    }
  }
  // The pages of the file, each as its records; a page begins at a form feed.
  std::vector<std::vector<std::string>> pages() {
    write_table_pages(output.file, *store, *compute_month_tables(*store), options, 40.5F,
                      15.2F);
    std::vector<std::vector<std::string>> all;
    for (const std::string& line : output.lines()) {
      if (!line.empty() && line[0] == '\f') all.emplace_back();
      if (all.empty()) {
        ADD_FAILURE() << "the file does not begin with a form feed";
        all.emplace_back();
      }
      all.back().push_back(line);
    }
    return all;
  }
};

std::size_t form_feeds(const std::string& bytes) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\f'));
}

TEST_F(TablePageWriterTest, FourteenPagesOfAThirtyOneDayMonth) {
  month(3, 31);
  file(1, 120000, 55, ' ');
  const auto all = pages();
  ASSERT_EQ(all.size(), 14U);
  for (int k = 1; k <= 14; ++k) {
    const std::vector<std::string>& page = all[static_cast<std::size_t>(k - 1)];
    SCOPED_TRACE(k);
    ASSERT_EQ(page.size(), k == 14 ? 46U : 45U);
    EXPECT_EQ(page[0], "\f     " + options.system_name + "     " +
                           std::string(kCatalogue[k].name_text) + "  in units of" +
                           std::string(kCatalogue[k].unit_text));
    EXPECT_EQ(page[1], all[0][1]);  // the same station, place, month and year
    const std::size_t first_day = k == 14 ? 5 : 4;
    EXPECT_EQ(page[first_day].substr(0, 5), "  1  ");
    EXPECT_EQ(page[first_day].substr(65, 5), " 55/ ");
    EXPECT_EQ(page.back().substr(0, 5), " LD  ");
  }
  EXPECT_EQ(all[13][2], std::string(20, ' ') + "      h'Es  in units of    1.0 km");
  EXPECT_EQ(all[0][1].substr(72), "       March, 1996");

  // One form feed per page, each the first byte of a page; the last byte ends the LD line.
  const std::string bytes = output.bytes();
  EXPECT_EQ(bytes.front(), '\f');
  EXPECT_EQ(form_feeds(bytes), 14U);
  EXPECT_EQ(bytes.substr(bytes.size() - 7), "  0/ \r\n");
}

TEST_F(TablePageWriterTest, TwentyEightDayMonth) {
  month(2, 28);
  file(29, 120000, 55, ' ');  // past the month's end: never shown
  const auto all = pages();
  ASSERT_EQ(all.size(), 14U);
  EXPECT_EQ(all[0].size(), 42U);
  EXPECT_EQ(all[13].size(), 43U);
  EXPECT_EQ(all[0][4 + 27].substr(0, 5), " 28  ");
  EXPECT_EQ(all[0][4 + 28], "");
  EXPECT_EQ(all[0][4 + 28 + 4], " NO  " + repeated("  0  ", 24));
}

TEST_F(TablePageWriterTest, MonthWithoutSoundings) {
  const auto all = pages();
  ASSERT_EQ(all.size(), 14U);
  const std::string zero_value = repeated("  0/ ", 24);
  for (int k = 1; k <= 14; ++k) {
    const std::vector<std::string>& page = all[static_cast<std::size_t>(k - 1)];
    SCOPED_TRACE(k);
    const std::size_t header = k == 14 ? 5 : 4;
    ASSERT_EQ(page.size(), header + 10);
    EXPECT_EQ(page[1].substr(72), std::string(12, ' ') + ",    0");
    EXPECT_EQ(page[header], "");
    EXPECT_EQ(page[header + 3], " Med " + zero_value);
    EXPECT_EQ(page[header + 9], " LD  " + zero_value);
  }
}

// The selection is made once for all pages; each page's statistics are its own, and so is
// the letter of its statistics cells.
TEST_F(TablePageWriterTest, EachPageHasItsOwnStatistics) {
  month(4, 30);
  file(6, 300, 30, ' ');     // 00:03, distance 3
  file(6, 235800, 58, '/');  // 23:58 of day 5, filed under day 6: distance 2, chosen
  file(7, 0, 70, ' ');
  store->values[2][6][2] = 9999;  // foF1: the chosen sounding has no value
  const auto all = pages();
  ASSERT_EQ(all.size(), 14U);
  const auto cell_00 = [&](int k, std::size_t line) { return all[k - 1][line].substr(5, 5); };
  EXPECT_EQ(cell_00(1, 4 + 5), " 58//");
  EXPECT_EQ(cell_00(1, 4 + 6), " 70/ ");
  EXPECT_EQ(cell_00(1, 4 + 33), " 64//");  // Med of 58 and 70; "/" from the 58
  EXPECT_EQ(cell_00(1, 4 + 34), "  2  ");
  EXPECT_EQ(cell_00(2, 4 + 5), "     ");
  EXPECT_EQ(cell_00(2, 4 + 33), " 70/ ");
  EXPECT_EQ(cell_00(2, 4 + 34), "  1  ");
  EXPECT_EQ(cell_00(14, 5 + 33), " 64//");
}

}  // namespace
}  // namespace saotables
