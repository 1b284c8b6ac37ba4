// The console notices of the filing: soundings of another month and soundings beyond a day's
// room are shown; the others are left out silently.
#include "run/sounding_notices.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sao/sao_reader.hpp"
#include "support/captured_fd.hpp"
#include "support/sounding_records.hpp"

namespace saotables {
namespace {

using testing::old_record;
using testing::records;
using testing::Sounding;

// What the console shows when the records of the text are read in turn and filed.
std::string notices_of(const std::string& text) {
  auto store = std::make_unique<MonthStore>();
  auto record = std::make_unique<SaoRecord>();
  initialise(*store);
  testing::CapturedFd captured;
  Console console;
  console.fd = captured.fd();
  InputSource input = make_memory_source(text, "DATA.SAO");
  // The same record object is read into on each pass, so a sounding has to be filed before the
  // next read. Any result other than complete ends the loop.
  while (read_sao_record(input, *record, KeptValues::used_groups) == ReadResult::complete) {
    file_and_report(*record, *store, console);
  }
  console_end_run(console);
  return captured.bytes();
}

std::string crowded_day() {
  std::string text;
  for (int i = 0; i < 1442; ++i) {
    // Hours stay below 23 and minutes below 55, so no sounding falls in the last five minutes of
    // the day and counts for the next. Times repeat after 23 * 55 = 1265 records: i = 1439 gives
    // 1439 / 55 % 23 = 3 and 1439 % 55 = 9, so 03:09 again.
    text += old_record({.doy = 33, .hh = i / 55 % 23, .mm = i % 55, .fof2 = 5.0});
  }
  return text;
}

std::string unusable_stamps() {
  std::string text;
  for (const Sounding& bad : std::vector<Sounding>{{.doy = 400},
                                                   {.hh = 24},
                                                   {.yy = 95, .doy = 366},
                                                   {.doy = 0},
                                                   {.mm = 60},
                                                   {.ss = 61},
                                                   {.stamp_count = 10},
                                                   {.stamp = "0503A120000"},
                                                   {.stamp_count = 0}}) {
    text += old_record(bad);
  }
  // The usable sounding comes last: had a bad stamp before it fixed another month, this one would
  // raise a mixed-month notice.
  return text + old_record({.doy = 100});
}

TEST(SoundingNotices, WhatTheConsoleShows) {
  const std::string mixed_february =
      "   Data for mixed months, continuing for the Month of     February\r\n";
  struct Case {
    const char* what;
    std::string text;
    std::string console;
  };
  // In the row with two years, day 34 follows the rejected sounding and adds no second notice, so
  // the month fixed first still holds. Day 90 of 2005 is 31 March (31 + 28 + 31), so 23:55 belongs
  // to April, yet it is dropped without a notice.
  const std::vector<Case> cases{
      {"a month before the first", records({{.doy = 32}, {.doy = 31}}), mixed_february},
      {"the same month of another year",
       records({{.yy = 5, .doy = 33}, {.yy = 4, .doy = 33}, {.yy = 5, .doy = 34}}), mixed_february},
      {"December, then the new year",
       records({{.yy = 95, .doy = 340}, {.yy = 96, .doy = 1, .hh = 0}}),
       "   Data for mixed months, continuing for the Month of     December\r\n"},
      {"unusable time stamps", unusable_stamps(), ""},
      {"the last five minutes of the month",
       records({{.doy = 90, .hh = 23, .mm = 54, .ss = 59}, {.doy = 90, .hh = 23, .mm = 55}}), ""},
      {"a crowded day", crowded_day(),
       "   Warning md(          2)=)       1441\r\n"
       "   Warning md(          2)=)       1442\r\n"},
  };
  // Each case is filed into a new store, so no month or day count carries over.
  for (const Case& c : cases) EXPECT_EQ(notices_of(c.text), c.console) << c.what;
}

}  // namespace
}  // namespace saotables
