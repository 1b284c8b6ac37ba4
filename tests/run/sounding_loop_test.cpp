// The sounding loop: which soundings are filed under which day, with which values and letters.
#include "run/sounding_loop.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "core/month_store.hpp"
#include "support/captured_fd.hpp"
#include "support/sao_text.hpp"

namespace saotables {
namespace {

using testing::group_lines;
using testing::index_lines;
using testing::real_field;

struct Sounding {
  int yy = 5, doy = 32, hh = 12, mm = 0, ss = 0;
  double fof2 = 5.3;
  double m3000 = 2.95;
  double distance = 3000.0;
  int group4_count = 24;
  std::string flags = "10000000000000";  // group 41, one digit per characteristic
  int stamp_count = 11;
  std::string stamp{};                   // replaces the stamp digits when given
};

std::string old_record(const Sounding& s) {
  std::map<int, int> counts{{1, 4}, {3, s.stamp_count}, {4, s.group4_count}};
  if (!s.flags.empty()) counts[41] = static_cast<int>(s.flags.size());
  std::string text = index_lines(counts);
  text += "  0.000 60.000 40.500 15.200\r\n";
  if (s.stamp_count > 0) {
    text += s.stamp.empty() ? testing::old_stamp_line(s.yy, s.doy, s.hh, s.mm, s.ss)
                            : s.stamp + "\r\n";
  }
  std::vector<double> values(static_cast<std::size_t>(s.group4_count), 1.0);
  if (s.group4_count >= 1) values[0] = s.fof2;
  if (s.group4_count >= 3) values[2] = s.m3000;
  if (s.group4_count >= 4) values[3] = s.fof2 * s.m3000;
  if (s.group4_count >= 24) values[23] = s.distance;
  if (s.group4_count > 0) text += testing::characteristics_lines(values);
  if (!s.flags.empty()) text += s.flags + "\r\n";
  return text;
}

struct LoopRun {
  std::unique_ptr<MonthStore> store = std::make_unique<MonthStore>();
  std::unique_ptr<SaoRecord> record = std::make_unique<SaoRecord>();
  std::string console;
};

LoopRun run_loop(const std::string& text) {
  LoopRun run;
  initialise(*run.store);
  testing::CapturedFd captured;
  Console console;
  console.fd = captured.fd();
  InputSource input = make_memory_source(text, "DATA.SAO");
  run_sounding_loop(input, *run.record, *run.store, console);
  console_end_run(console);
  run.console = captured.bytes();
  return run;
}

std::string records(std::initializer_list<Sounding> soundings) {
  std::string text;
  for (const Sounding& s : soundings) text += old_record(s);
  return text;
}

const std::string kMixedFebruary =
    "   Data for mixed months, continuing for the Month of     February\r\n";

TEST(SoundingLoop, FirstUsableSoundingFixesMonthAndYear) {
  // 1 February, then 31 January: February is tabulated, January is dropped with a notice.
  LoopRun run = run_loop(records({{.doy = 32}, {.doy = 31}}));
  EXPECT_EQ(run.store->run_month, 2);
  EXPECT_EQ(run.store->run_year, 2005);
  EXPECT_EQ(run.store->days_in_month, 28);
  EXPECT_EQ(run.store->sounding_count[1], 1);
  EXPECT_EQ(run.store->sounding_count[31], 0);
  EXPECT_EQ(run.console, kMixedFebruary);
}

TEST(SoundingLoop, SameMonthOfAnotherYearIsAnotherMonth) {
  LoopRun run = run_loop(records({{.yy = 5, .doy = 33}, {.yy = 4, .doy = 33}, {.yy = 5, .doy = 34}}));
  EXPECT_EQ(run.store->run_year, 2005);
  EXPECT_EQ(run.store->sounding_count[2], 1);
  EXPECT_EQ(run.store->sounding_count[3], 1);
  EXPECT_EQ(run.console, kMixedFebruary);
}

TEST(SoundingLoop, CenturyOfTwoDigitYears) {
  struct Case {
    int yy;
    int year;
  };
  for (const Case c : {Case{5, 2005}, Case{69, 2069}, Case{70, 1970}, Case{95, 1995}, Case{0, 2000}}) {
    LoopRun run = run_loop(old_record({.yy = c.yy, .doy = 100}));
    EXPECT_EQ(run.store->run_year, c.year) << c.yy;
  }
}

TEST(SoundingLoop, DecemberEndingWithNewYearRecord) {
  LoopRun run = run_loop(records({{.yy = 95, .doy = 340}, {.yy = 96, .doy = 1, .hh = 0}}));
  EXPECT_EQ(run.store->run_month, 12);
  EXPECT_EQ(run.store->run_year, 1995);
  EXPECT_EQ(run.store->days_in_month, 31);
  EXPECT_EQ(run.console,
            "   Data for mixed months, continuing for the Month of     December\r\n");
}

TEST(SoundingLoop, UnusableTimeStampsAreSkippedSilentlyAndFixNoMonth) {
  const std::vector<Sounding> unusable{
      {.doy = 400}, {.hh = 24},        {.yy = 95, .doy = 366}, {.doy = 0},
      {.mm = 60},   {.ss = 61},        {.stamp_count = 10},    {.stamp = "0503A120000"},
      {.stamp_count = 0}};
  for (const Sounding& bad : unusable) {
    LoopRun run = run_loop(old_record(bad) + old_record({.doy = 100}));
    EXPECT_EQ(run.store->run_month, 4);
    EXPECT_EQ(run.store->sounding_count[10], 1);
    EXPECT_EQ(run.console, "");
  }
  LoopRun leap = run_loop(old_record({.yy = 96, .doy = 366}));
  EXPECT_EQ(leap.store->run_month, 12);
  EXPECT_EQ(leap.store->sounding_count[31], 1);
  LoopRun second_60 = run_loop(old_record({.doy = 100, .ss = 60}));
  EXPECT_EQ(second_60.store->sounding_count[10], 1);
}

TEST(SoundingLoop, LastFiveMinutesOfADayCountForTheNext) {
  // 14 March 2005 is day 73; 31 March is day 90.
  LoopRun run = run_loop(records({{.doy = 73, .hh = 23, .mm = 57},
                                  {.doy = 90, .hh = 23, .mm = 54, .ss = 59},
                                  {.doy = 90, .hh = 23, .mm = 55},
                                  {.doy = 90, .hh = 23, .mm = 54, .ss = 59}}));
  EXPECT_EQ(run.store->sounding_count[14], 0);
  ASSERT_EQ(run.store->sounding_count[15], 1);
  EXPECT_EQ(run.store->sounding_time[15][1], 235700);
  EXPECT_EQ(run.store->sounding_count[31], 2);  // two equal stamps are two soundings
  EXPECT_EQ(run.store->sounding_time[31][2], 235459);
  EXPECT_EQ(run.console, "");
}

TEST(SoundingLoop, ValuesAndLettersOfASounding) {
  LoopRun run = run_loop(records({
      {.hh = 1, .flags = "12000000000000"},
      {.hh = 2, .distance = 3000.5},
      {.hh = 3, .group4_count = 2},
      {.hh = 4, .flags = "1"},
      {.hh = 5, .flags = ""},
  }));
  const MonthStore& s = *run.store;
  ASSERT_EQ(s.sounding_count[1], 5);
  EXPECT_EQ(s.values[1][1][1], 53);
  EXPECT_EQ(s.values[3][1][1], 295);
  EXPECT_EQ(s.letters[1][1][1], ' ');
  EXPECT_EQ(s.letters[2][1][1], '/');  // flag 2
  EXPECT_EQ(s.values[3][1][2], 9999);  // distance not 3000
  EXPECT_EQ(s.values[4][1][2], 9999);
  EXPECT_EQ(s.values[1][1][2], 53);
  EXPECT_EQ(s.values[2][1][3], 100);   // element 2 carried: foF1 1.0 MHz
  EXPECT_EQ(s.values[3][1][3], 9999);  // element 3 not carried: absent
  EXPECT_EQ(s.values[14][1][3], 9999);
  EXPECT_EQ(s.letters[1][1][4], ' ');
  EXPECT_EQ(s.letters[2][1][4], '/');  // no flag for element 2 in this record
  EXPECT_EQ(s.letters[1][1][5], '/');  // no group 41 at all
}

TEST(SoundingLoop, ACrowdedDayKeepsItsFirst1440Soundings) {
  std::string text;
  for (int i = 0; i < 1442; ++i) {
    text += old_record({.doy = 33, .hh = i / 55 % 23, .mm = i % 55, .fof2 = 5.0});
  }
  LoopRun run = run_loop(text);
  EXPECT_EQ(run.store->sounding_count[2], 1440);
  EXPECT_EQ(run.store->sounding_time[2][1440], 30900);  // the 1440th: 03:09
  EXPECT_EQ(run.console,
            "   Warning md(          2)=)       1441\r\n"
            "   Warning md(          2)=)       1442\r\n");
}

// ---- SAO-4 records ----

std::string sao4_record(const std::string& preface, double distance,
                        const std::string& flags, const std::string& letters) {
  std::map<int, int> counts{{1, 4}, {2, 1}, {3, static_cast<int>(preface.size())}, {4, 24},
                            {80, 4}};
  if (!flags.empty()) counts[41] = static_cast<int>(flags.size());
  if (!letters.empty()) counts[55] = static_cast<int>(letters.size());
  std::string text = index_lines(counts) + "  1.300 70.000-69.600 19.200\n" + "SYSTEM\n" +
                     preface + "\n";
  std::vector<double> values(24, 9999.0);
  values[0] = 4.35;
  values[2] = 3.1;
  values[23] = distance;
  text += testing::characteristics_lines(values, "\n");
  if (!flags.empty()) text += flags + "\n";
  if (!letters.empty()) text += letters + "\n";
  return text;
}

TEST(SoundingLoop, Sao4RecordsGiveTimeValuesAndLetters) {
  LoopRun run = run_loop(sao4_record("FF2020095040408150000", 9999.0, "54200000000000", "") +
                         sao4_record("FF2020095040409150000", 3000.0, "0", "X/ /") +
                         sao4_record("FF20200950404091x0000", 3000.0, "", "") +
                         sao4_record("AA2020095040410000000", 2999.0, "", ""));
  const MonthStore& s = *run.store;
  EXPECT_EQ(s.run_month, 4);
  EXPECT_EQ(s.run_year, 2020);
  EXPECT_EQ(s.days_in_month, 30);
  ASSERT_EQ(s.sounding_count[4], 3);  // the record with a letter in its time is skipped
  EXPECT_EQ(s.sounding_time[4][1], 81500);
  EXPECT_EQ(s.values[1][4][1], 43);
  EXPECT_EQ(s.values[3][4][1], 310);   // unset distance (9999) counts as 3000 km
  EXPECT_EQ(s.values[2][4][1], 9999);  // the fill value
  EXPECT_EQ(s.letters[1][4][1], ' ');  // flag 5: validated and edited
  EXPECT_EQ(s.letters[2][4][1], ' ');  // flag 4: validated
  EXPECT_EQ(s.letters[3][4][1], '/');  // flag 2: model value
  EXPECT_EQ(s.letters[4][4][1], '/');  // flag 0
  EXPECT_EQ(s.letters[1][4][2], 'X');  // the record's own descriptive letters
  EXPECT_EQ(s.letters[2][4][2], '/');
  EXPECT_EQ(s.letters[3][4][2], ' ');
  EXPECT_EQ(s.letters[5][4][2], '/');  // beyond group 55 and without flag
  EXPECT_EQ(s.values[3][4][3], 9999);  // distance 2999
  EXPECT_FLOAT_EQ(run.record->constants[3], -69.6F);
}

}  // namespace
}  // namespace saotables
