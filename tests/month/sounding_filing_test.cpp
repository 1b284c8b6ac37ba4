// The filing of soundings: which are filed under which day, with which values and letters,
// and what becomes of the others.
#include "month/sounding_filing.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "core/month_store.hpp"
#include "month/archive_filing.hpp"
#include "month/sounding_values.hpp"
#include "sao/sao_reader.hpp"
#include "support/sao_text.hpp"
#include "support/sounding_records.hpp"

namespace saotables {

void PrintTo(const SoundingFiling& filing, std::ostream* out) {
  constexpr const char* kNames[] = {"filed", "crowded_day", "another_month", "unusable_stamp",
                                    "past_last_day", "repeated"};
  *out << kNames[static_cast<int>(filing.outcome)] << " day " << filing.day;
}

namespace {

using testing::index_lines;
using testing::old_record;
using testing::records;
using testing::Sounding;

constexpr FilingOutcome kFiled = FilingOutcome::filed;
// These three outcomes name no day: the day keeps its initial value. A crowded day does name one,
// so the tests write it out in full.
constexpr SoundingFiling kAnotherMonth{FilingOutcome::another_month};
constexpr SoundingFiling kUnusableStamp{FilingOutcome::unusable_stamp};
constexpr SoundingFiling kPastLastDay{FilingOutcome::past_last_day};

// The records of the text, read in turn and each filed as it is read.
struct Filed {
  std::unique_ptr<MonthStore> store = std::make_unique<MonthStore>();
  // One record is read into again and again, as in a real run, so a sounding must not show values
  // left over from the record before it. After the loop the last one can still be looked at.
  std::unique_ptr<SaoRecord> record = std::make_unique<SaoRecord>();
  std::vector<SoundingFiling> filings;
};

Filed file_records(const std::string& text, RepeatedStamps repeats = RepeatedStamps::filed) {
  Filed run;
  initialise(*run.store);
  InputSource input = make_memory_source(text, "DATA.SAO");
  while (read_sao_record(input, *run.record, KeptValues::used_groups) == ReadResult::complete) {
    run.filings.push_back(file_sounding(*run.record, *run.store, repeats));
  }
  return run;
}

// The month is fixed by the order of reading, not by the calendar: the earlier date comes second
// and is refused.
TEST(SoundingFiling, FirstUsableSoundingFixesMonthAndYear) {
  // 1 February, then 31 January: February is tabulated, January is left out.
  Filed run = file_records(records({{.doy = 32}, {.doy = 31}}));
  EXPECT_EQ(run.store->run_month, 2);
  EXPECT_EQ(run.store->run_year, 2005);
  EXPECT_EQ(run.store->days_in_month, 28);
  EXPECT_EQ(run.store->sounding_count[1], 1);
  EXPECT_EQ(run.store->sounding_count[31], 0);
  EXPECT_EQ(run.store->mixed_month_count, 1);
  EXPECT_EQ(run.filings, (std::vector<SoundingFiling>{{kFiled, 1}, kAnotherMonth}));
}

// Day 33 is 2 February in both years, so only the year tells the second record apart. The third
// shows that a refused sounding leaves the month as it was set.
TEST(SoundingFiling, SameMonthOfAnotherYearIsAnotherMonth) {
  Filed run =
      file_records(records({{.yy = 5, .doy = 33}, {.yy = 4, .doy = 33}, {.yy = 5, .doy = 34}}));
  EXPECT_EQ(run.store->run_year, 2005);
  EXPECT_EQ(run.store->sounding_count[2], 1);
  EXPECT_EQ(run.store->sounding_count[3], 1);
  EXPECT_EQ(run.store->mixed_month_count, 1);
  EXPECT_EQ(run.filings, (std::vector<SoundingFiling>{{kFiled, 2}, kAnotherMonth, {kFiled, 3}}));
}

// The turn lies between 69 and 70: years 0 to 69 are 20yy, 70 to 99 are 19yy. Both sides of the
// turn are among the cases.
TEST(SoundingFiling, CenturyOfTwoDigitYears) {
  struct Case {
    int yy;
    int year;
  };
  for (const Case c : {Case{5, 2005}, Case{69, 2069}, Case{70, 1970}, Case{95, 1995}, Case{0, 2000}}) {
    Filed run = file_records(old_record({.yy = c.yy, .doy = 100}));
    EXPECT_EQ(run.store->run_year, c.year) << c.yy;
  }
}

// Day 340 of 1995 is 6 December. The record at 00 UT on 1 January counts for its own day, since
// only stamps from 23:55 on move, and they move forward; so it belongs to another month and not to
// December's end.
TEST(SoundingFiling, DecemberEndingWithNewYearRecord) {
  Filed run = file_records(records({{.yy = 95, .doy = 340}, {.yy = 96, .doy = 1, .hh = 0}}));
  EXPECT_EQ(run.store->run_month, 12);
  EXPECT_EQ(run.store->run_year, 1995);
  EXPECT_EQ(run.store->days_in_month, 31);
  EXPECT_EQ(run.filings, (std::vector<SoundingFiling>{{kFiled, 6}, kAnotherMonth}));
}

// Each stamp breaks one rule: a day, hour, minute or second out of range, day 366 in a year of 365
// days, too few characters, or a letter among the digits.
TEST(SoundingFiling, UnusableTimeStampsAreCountedAndFixNoMonth) {
  const std::vector<Sounding> unusable{
      {.doy = 400}, {.hh = 24},        {.yy = 95, .doy = 366}, {.doy = 0},
      {.mm = 60},   {.ss = 61},        {.stamp_count = 10},    {.stamp = "0503A120000"},
      {.stamp_count = 0}};
  for (const Sounding& bad : unusable) {
    // The bad record comes first, so that a month wrongly taken from it would keep out the good
    // one, day 100, which is 10 April.
    Filed run = file_records(old_record(bad) + old_record({.doy = 100}));
    EXPECT_EQ(run.store->run_month, 4);
    EXPECT_EQ(run.store->sounding_count[10], 1);
    EXPECT_EQ(run.store->unusable_stamp_count, 1);
    EXPECT_EQ(run.store->mixed_month_count, 0);
    EXPECT_EQ(run.filings, (std::vector<SoundingFiling>{kUnusableStamp, {kFiled, 10}}));
  }
  // The limits from the accepted side: day 366 exists in 1996 and is 31 December, and second 60, a
  // leap second, is usable where 61 is not.
  Filed leap = file_records(old_record({.yy = 96, .doy = 366}));
  EXPECT_EQ(leap.store->run_month, 12);
  EXPECT_EQ(leap.store->sounding_count[31], 1);
  Filed second_60 = file_records(old_record({.doy = 100, .ss = 60}));
  EXPECT_EQ(second_60.store->sounding_count[10], 1);
}

// A record that stands for a run of records announcing no group counts as that many.
TEST(SoundingFiling, ARunOfRecordsWithoutGroupsCountsAsItsRecords) {
  auto store = std::make_unique<MonthStore>();
  initialise(*store);
  auto record = std::make_unique<SaoRecord>();
  record->run_length = 3'000'000'000;  // beyond 32 bits: 6 GB of empty lines
  EXPECT_EQ(file_sounding(*record, *store), kUnusableStamp);
  EXPECT_EQ(store->unusable_stamp_count, 3'000'000'000);
  EXPECT_EQ(store->run_month, 0);
  ArchiveFiling filing;
  const MonthLeaving leaving = [](ShelfMonth&) {};
  EXPECT_EQ(file_archive_record(filing, *record, 0, leaving).filing, kUnusableStamp);
  EXPECT_EQ(filing.unusable_stamps, 3'000'000'000U);
}

// The edge is tested to the second: 23:54:59 stays on 31 March, 23:55:00 leaves it. What falls
// past the month's last day has a counter of its own and is not counted as a mixed month.
TEST(SoundingFiling, LastFiveMinutesOfADayCountForTheNext) {
  // 14 March 2005 is day 73; 31 March is day 90.
  Filed run = file_records(records({{.doy = 73, .hh = 23, .mm = 57},
                                    {.doy = 90, .hh = 23, .mm = 54, .ss = 59},
                                    {.doy = 90, .hh = 23, .mm = 55},
                                    {.doy = 90, .hh = 23, .mm = 54, .ss = 59}}));
  EXPECT_EQ(run.store->sounding_count[14], 0);
  ASSERT_EQ(run.store->sounding_count[15], 1);
  // The time is kept as read, hhmmss as one number, although the day has moved: 23:57 on the 14th
  // is 235700 under the 15th. Soundings of a day are numbered from 1.
  EXPECT_EQ(run.store->sounding_time[15][1], 235700);
  EXPECT_EQ(run.store->sounding_count[31], 2);  // two equal stamps are two soundings
  EXPECT_EQ(run.store->sounding_time[31][2], 235459);
  EXPECT_EQ(run.store->past_last_day_count, 1);  // 23:55 on 31 March belongs to April
  EXPECT_EQ(run.store->mixed_month_count, 0);
  EXPECT_EQ(run.filings,
            (std::vector<SoundingFiling>{{kFiled, 15}, {kFiled, 31}, kPastLastDay, {kFiled, 31}}));
}

TEST(SoundingFiling, FromTwentyFiveToMidnightOnTheMonthBeforesLastDayIsTheFirstOfTheMonth) {
  // 31 March 2005 is day 90, 1 April day 91; 31 December 2004 is day 366 of 2004.
  struct Case {
    std::vector<Sounding> soundings;
    int year, month;
    std::vector<SoundingFiling> filings;
  };
  const std::vector<Case> cases{
      // The first sounding at 23:57 on 31 March makes April, on its 1st.
      {{{.doy = 90, .hh = 23, .mm = 57}, {.doy = 91, .hh = 1}}, 2005, 4,
       {{kFiled, 1}, {kFiled, 1}}},
      // In an April month a sounding at 23:58 on 31 March is April's 1st at 00 UT.
      {{{.doy = 95}, {.doy = 90, .hh = 23, .mm = 58}, {.doy = 90, .hh = 23, .mm = 54}}, 2005, 4,
       {{kFiled, 5}, {kFiled, 1}, kAnotherMonth}},
      // And across the year: 23:55 on 31 December 2004 is 1 January 2005.
      {{{.yy = 4, .doy = 366, .hh = 23, .mm = 55}, {.doy = 1}}, 2005, 1,
       {{kFiled, 1}, {kFiled, 1}}},
      // April's own last day from 23:55 on stays left out, without a notice.
      {{{.doy = 100}, {.doy = 120, .hh = 23, .mm = 56}, {.doy = 121, .hh = 0}}, 2005, 4,
       {{kFiled, 10}, kPastLastDay, kAnotherMonth}},
  };
  // Every case starts with an empty store, so its first sounding decides the month, by the day it
  // counts for and not by the date in its stamp.
  for (const Case& c : cases) {
    std::string text;
    for (const Sounding& sounding : c.soundings) text += old_record(sounding);
    Filed run = file_records(text);
    EXPECT_EQ(run.store->run_year, c.year);
    EXPECT_EQ(run.store->run_month, c.month);
    EXPECT_EQ(run.filings, c.filings);
  }
  // The month's length is April's 30, not the 31 of the month in the stamp. The day's first time,
  // 235700, is later on the clock than the 01:00 filed after it: a day's times follow the order of
  // filing and need not rise.
  Filed april = file_records(records({{.doy = 90, .hh = 23, .mm = 57}, {.doy = 91, .hh = 1}}));
  EXPECT_EQ(april.store->days_in_month, 30);
  EXPECT_EQ(april.store->sounding_count[1], 2);
  EXPECT_EQ(april.store->sounding_time[1][1], 235700);
}

TEST(SoundingFiling, FromTwentyFiveToMidnightOnTheLastDayOfTheLastYearOpensNoYearAfterIt) {
  // 31 December 9999 is day 365; a sounding from 23:55 on counts as past December's last day.
  const SoundingStamp noon{9999, 365, 12, 0, 0}, late{9999, 365, 23, 57, 0};
  const std::vector<std::pair<std::vector<SoundingStamp>, std::vector<SoundingFiling>>> cases{
      {{late}, {kPastLastDay}},
      {{noon, late}, {{kFiled, 31}, kPastLastDay}},
      {{late, noon}, {kPastLastDay, {kFiled, 31}}},
  };
  for (const auto& [stamps, filings] : cases) {
    auto store = std::make_unique<MonthStore>();
    initialise(*store);
    auto record = std::make_unique<SaoRecord>();
    std::vector<SoundingFiling> got;
    for (const SoundingStamp& stamp : stamps) {
      record->stated_stamp = stamp;
      got.push_back(file_sounding(*record, *store));
    }
    EXPECT_EQ(got, filings);
    EXPECT_EQ(store->run_year, 9999);
    EXPECT_EQ(store->run_month, 12);
    EXPECT_EQ(store->past_last_day_count, 1);
  }
}

TEST(SoundingFiling, AMonthSetBeforeIsTheTabulatedMonth) {
  Filed run;
  initialise(*run.store);
  // Set after initialise, which leaves the store without a month, and before the first record. Day
  // 60, 1 March, would otherwise have made this a March run; days 100 and 130 are 10 April and 10
  // May.
  run.store->run_month = 4;
  run.store->run_year = 2005;
  InputSource input = make_memory_source(
      records({{.doy = 60}, {.doy = 100}, {.doy = 90, .hh = 23, .mm = 59}, {.doy = 130}}),
      "DATA.SAO");
  while (read_sao_record(input, *run.record, KeptValues::used_groups) == ReadResult::complete) {
    run.filings.push_back(file_sounding(*run.record, *run.store));
  }
  EXPECT_EQ(run.filings,
            (std::vector<SoundingFiling>{kAnotherMonth, {kFiled, 10}, {kFiled, 1}, kAnotherMonth}));
  EXPECT_EQ(run.store->mixed_month_count, 2);
}

TEST(SoundingFiling, ValuesAndLettersOfASounding) {
  // All five fall on the same day, so the hour of each is also its number in the last index below:
  // characteristic, day, sounding.
  Filed run = file_records(records({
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
  // Characteristics 3 and 4 hold only for a distance of 3000 km, so 3000.5 makes both absent,
  // while characteristic 1 of the same sounding stays.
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

TEST(SoundingFiling, ACrowdedDayKeepsItsFirst1440Soundings) {
  std::string text;
  for (int i = 0; i < 1442; ++i) {
    // Minutes stay below 55 and hours below 23, so no sounding moves to the next day. The times
    // repeat after 55 * 23 = 1265 records, and repeated times still take places of their own.
    text += old_record({.doy = 33, .hh = i / 55 % 23, .mm = i % 55, .fof2 = 5.0});
  }
  Filed run = file_records(text);
  EXPECT_EQ(run.store->sounding_count[2], 1440);
  // Record i = 1439: 1439 / 55 = 26, 26 % 23 = 3 hours; 1439 % 55 = 9 minutes.
  EXPECT_EQ(run.store->sounding_time[2][1440], 30900);  // the 1440th: 03:09
  EXPECT_EQ(run.store->lost_count[2], 2);
  ASSERT_EQ(run.filings.size(), 1442U);
  // The filings are numbered from 0, unlike the soundings in the store, so 1439 is the last one
  // kept.
  EXPECT_EQ(run.filings[1439], (SoundingFiling{kFiled, 2}));
  EXPECT_EQ(run.filings[1440], (SoundingFiling{FilingOutcome::crowded_day, 2}));
  EXPECT_EQ(run.filings[1441], (SoundingFiling{FilingOutcome::crowded_day, 2}));
}

// ---- SAO-4 records ----

std::string sao4_record(const std::string& preface, double distance,
                        const std::string& flags, const std::string& letters) {
  // The index tells the reader how many elements each group has, so every number here must match
  // the text added below, or later groups would be read from the wrong place. Groups 41 and 55 are
  // announced only when they have text.
  std::map<int, int> counts{{1, 4}, {2, 1}, {3, static_cast<int>(preface.size())}, {4, 24},
                            {80, 4}};
  if (!flags.empty()) counts[41] = static_cast<int>(flags.size());
  if (!letters.empty()) counts[55] = static_cast<int>(letters.size());
  // The constants stand in fields of seven characters, which is why -69.600 follows 70.000 without
  // a space.
  std::string text = index_lines(counts) + "  1.300 70.000-69.600 19.200\n" + "SYSTEM\n" +
                     preface + "\n";
  // The vector counts from 0 and the elements from 1: values[2] is characteristic 3, and
  // values[23] is element 24, the distance.
  std::vector<double> values(24, 9999.0);
  values[0] = 4.35;
  values[2] = 3.1;
  values[23] = distance;
  text += testing::characteristics_lines(values, "\n");
  if (!flags.empty()) text += flags + "\n";
  if (!letters.empty()) text += letters + "\n";
  return text;
}

TEST(SoundingFiling, Sao4RecordsGiveTimeValuesAndLetters) {
  Filed run = file_records(sao4_record("FF2020095040408150000", 9999.0, "54200000000000", "") +
                           sao4_record("FF2020095040409150000", 3000.0, "0", "X/ /") +
                           sao4_record("FF20200950404091x0000", 3000.0, "", "") +
                           sao4_record("AA2020095040410000000", 2999.0, "", ""));
  const MonthStore& s = *run.store;
  EXPECT_EQ(s.run_month, 4);
  EXPECT_EQ(s.run_year, 2020);
  EXPECT_EQ(s.days_in_month, 30);
  // The skipped record takes no number, so sounding 3 below is the fourth record of the text.
  ASSERT_EQ(s.sounding_count[4], 3);  // the record with a letter in its time is skipped
  EXPECT_EQ(s.sounding_time[4][1], 81500);
  // Characteristic 1 is kept in tenths, 4.35 as 43 and not 44; characteristic 3 in hundredths, 3.1
  // as 310.
  EXPECT_EQ(s.values[1][4][1], 43);
  EXPECT_EQ(s.values[3][4][1], 310);   // unset distance (9999) counts as 3000 km
  EXPECT_EQ(s.values[2][4][1], 9999);  // the fill value
  EXPECT_EQ(s.letters[1][4][1], ' ');  // flag 5: validated and edited
  EXPECT_EQ(s.letters[2][4][1], ' ');  // flag 4: validated
  EXPECT_EQ(s.letters[3][4][1], '/');  // flag 2: model value
  EXPECT_EQ(s.letters[4][4][1], '/');  // flag 0
  // Group 55 goes before the flags: flag 0 alone would have given '/' here.
  EXPECT_EQ(s.letters[1][4][2], 'X');  // the record's own descriptive letters
  EXPECT_EQ(s.letters[2][4][2], '/');
  EXPECT_EQ(s.letters[3][4][2], ' ');
  EXPECT_EQ(s.letters[5][4][2], '/');  // beyond group 55 and without flag
  EXPECT_EQ(s.values[3][4][3], 9999);  // distance 2999
  EXPECT_FLOAT_EQ(run.record->constants[3], -69.6F);
}

TEST(SoundingFiling, ARepeatedTimeStampIsCountedAndFiledOrLeftOut) {
  // 2 February 12:00:00 three times (the last with other values), 12:00:01 and 23:57 on the
  // 1st, which counts for 00 UT of the 2nd but is no repeat of the 2nd's own 23:57.
  const std::string text = records({{.doy = 33},
                                    {.doy = 33, .ss = 1},
                                    {.doy = 33},
                                    {.doy = 32, .hh = 23, .mm = 57},
                                    {.doy = 33, .hh = 23, .mm = 57},
                                    {.doy = 33, .fof2 = 6.1}});
  const Filed kept = file_records(text);
  EXPECT_EQ(kept.store->repeated_count, 2);
  EXPECT_EQ(kept.store->sounding_count[2], 5);
  EXPECT_EQ(kept.store->sounding_count[3], 1);
  EXPECT_EQ(kept.filings[5], (SoundingFiling{kFiled, 2}));

  const Filed dropped = file_records(text, RepeatedStamps::dropped);
  EXPECT_EQ(dropped.store->repeated_count, 2);
  EXPECT_EQ(dropped.store->sounding_count[2], 3);
  EXPECT_EQ(dropped.store->sounding_count[3], 1);
  const SoundingFiling repeated{FilingOutcome::repeated, 2};
  EXPECT_EQ(dropped.filings, (std::vector<SoundingFiling>{{kFiled, 2}, {kFiled, 2}, repeated,
                                                         {kFiled, 2}, {kFiled, 3}, repeated}));
  EXPECT_EQ(dropped.store->values[1][2][1], 53);  // the first one read is the one filed
}

TEST(SoundingFiling, RepeatsAreCountedInEachMonthOfAnArchive) {
  // The same soundings of January and February twice, the second time in another order: each
  // month counts its own repeats, and with repeats dropped holds each sounding once.
  const Sounding a{.doy = 31, .hh = 1};
  const Sounding b{.doy = 32, .hh = 2};
  const Sounding c{.doy = 32, .hh = 3};
  const std::string text = records({a, b, c}) + records({c, a, b});
  for (const RepeatedStamps repeats : {RepeatedStamps::filed, RepeatedStamps::dropped}) {
    SCOPED_TRACE(repeats == RepeatedStamps::filed ? "filed" : "dropped");
    ArchiveFiling filing;
    filing.repeats = repeats;
    auto record = std::make_unique<SaoRecord>();
    InputSource input = make_memory_source(text, "DATA.SAO");
    std::vector<SoundingFiling> filings;
    while (read_sao_record(input, *record, KeptValues::used_groups) == ReadResult::complete) {
      filings.push_back(file_archive_record(filing, *record, 0, [](ShelfMonth&) {}).filing);
    }
    std::int64_t repeated[3] = {};
    int soundings_held[3] = {};
    for (const ShelfMonth& month : filing.shelf.open) {
      repeated[month.month.month] = month.store->repeated_count;
      for (int day = 1; day <= kDays; ++day) soundings_held[month.month.month] += month.store->sounding_count[day];
    }
    EXPECT_EQ(repeated[1], 1);
    EXPECT_EQ(repeated[2], 2);
    const int copies = repeats == RepeatedStamps::filed ? 2 : 1;
    EXPECT_EQ(soundings_held[1], copies);
    EXPECT_EQ(soundings_held[2], 2 * copies);
    if (repeats == RepeatedStamps::dropped) {
      EXPECT_EQ(filings.back(), (SoundingFiling{FilingOutcome::repeated, 1}));
    }
  }
}

// A sounding of a record that gives only its time stamp, filed.
SoundingFiling file_stamp(MonthStore& store, SaoRecord& record, int day_of_year, int hour,
                          int minute, int second, RepeatedStamps repeats) {
  record.stated_stamp = SoundingStamp{2005, static_cast<std::int16_t>(day_of_year), hour,
                                      static_cast<std::int16_t>(minute),
                                      static_cast<std::int16_t>(second)};
  return file_sounding(record, store, repeats);
}

// Repeats at the edges of a day: its first and last second, a leap second beside the next
// minute's first, the five minutes from 23:55 that count for the next day, and a crowded day,
// whose soundings lost are no times filed.
TEST(SoundingFiling, RepeatsAtTheEdgesOfADay) {
  struct Stamp {
    int doy, hh, mm, ss;
    FilingOutcome dropped;  // what becomes of it where repeats are dropped
  };
  constexpr FilingOutcome kRepeated = FilingOutcome::repeated;
  const std::vector<Stamp> stamps{
      {33, 0, 0, 0, kFiled},      {33, 0, 0, 0, kRepeated},  {33, 23, 54, 59, kFiled},
      {33, 23, 54, 59, kRepeated}, {33, 12, 0, 60, kFiled},   {33, 12, 1, 0, kFiled},
      {33, 12, 0, 60, kRepeated}, {32, 23, 59, 60, kFiled},  {32, 23, 59, 60, kRepeated},
      {33, 23, 55, 0, kFiled},    {32, 23, 55, 0, kFiled},   {33, 23, 55, 0, kRepeated},
      {34, 0, 0, 0, kFiled},      {32, 23, 55, 0, kRepeated}};
  for (const RepeatedStamps repeats : {RepeatedStamps::filed, RepeatedStamps::dropped}) {
    SCOPED_TRACE(repeats == RepeatedStamps::filed ? "filed" : "dropped");
    auto store = std::make_unique<MonthStore>();
    initialise(*store);
    auto record = std::make_unique<SaoRecord>();
    int repeated = 0;
    for (const Stamp& s : stamps) {
      SCOPED_TRACE(::testing::Message() << s.doy << ' ' << s.hh << ':' << s.mm << ':' << s.ss);
      const FilingOutcome expected =
          repeats == RepeatedStamps::filed ? kFiled : s.dropped;
      repeated += s.dropped == kRepeated;
      EXPECT_EQ(file_stamp(*store, *record, s.doy, s.hh, s.mm, s.ss, repeats).outcome, expected);
    }
    EXPECT_EQ(store->repeated_count, repeated);
    // A crowded day: its first 1440 soundings filed, then a time lost is lost again (no
    // repeat), and a repeat of one filed is counted, lost too when filed all the same.
    for (int n = 0; n < kSoundingsPerDay; ++n) {
      ASSERT_EQ(file_stamp(*store, *record, 40, n / 120, n / 2 % 60, n % 2, repeats).outcome, kFiled);
    }
    EXPECT_EQ(file_stamp(*store, *record, 40, 23, 0, 1, repeats).outcome,
              FilingOutcome::crowded_day);
    EXPECT_EQ(file_stamp(*store, *record, 40, 23, 0, 1, repeats).outcome,
              FilingOutcome::crowded_day);
    EXPECT_EQ(store->repeated_count, repeated);
    EXPECT_EQ(file_stamp(*store, *record, 40, 0, 0, 0, repeats).outcome,
              repeats == RepeatedStamps::filed ? FilingOutcome::crowded_day : kRepeated);
    EXPECT_EQ(store->repeated_count, repeated + 1);
    EXPECT_EQ(store->lost_count[9], repeats == RepeatedStamps::filed ? 3 : 2);
  }
}

// Many soundings on few days, most of them repeats, some days crowded: each one's fate is the
// one a look among the times its day has filed so far gives.
TEST(SoundingFiling, RepeatsAreThoseOfTheTimesItsDayHasFiled) {
  for (const RepeatedStamps repeats : {RepeatedStamps::filed, RepeatedStamps::dropped}) {
    SCOPED_TRACE(repeats == RepeatedStamps::filed ? "filed" : "dropped");
    auto store = std::make_unique<MonthStore>();
    initialise(*store);
    auto record = std::make_unique<SaoRecord>();
    std::map<int, std::set<std::int32_t>> filed;  // by the day they count for
    std::map<int, int> held;
    std::int64_t repeated = 0;
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t below) {
      seed = seed * 1664525U + 1013904223U;
      return (seed >> 8) % below;
    };
    constexpr int kEdgeMinutes[] = {0, 1, 54, 55, 59};
    for (int i = 0; i < 40000; ++i) {
      const int doy = 32 + static_cast<int>(next(3));  // 1 to 3 February
      const int hh = next(4) == 0 ? static_cast<int>(next(24)) : (next(2) == 0 ? 0 : 23);
      const int mm = next(2) == 0 ? kEdgeMinutes[next(5)] : static_cast<int>(next(60));
      const int ss = next(3) == 0 ? static_cast<int>(next(61)) : 60 * static_cast<int>(next(2));
      const SoundingFiling got = file_stamp(*store, *record, doy, hh, mm, ss, repeats);
      const int day = doy - 31 + (hh == 23 && mm >= 55 ? 1 : 0);
      const std::int32_t time = hh * 10000 + mm * 100 + ss;
      FilingOutcome expected = kFiled;
      const bool repeat = filed[day].count(time) > 0;
      if (repeat) ++repeated;
      if (repeat && repeats == RepeatedStamps::dropped) {
        expected = FilingOutcome::repeated;
      } else if (held[day] >= kSoundingsPerDay) {
        expected = FilingOutcome::crowded_day;
      } else {
        filed[day].insert(time);
        ++held[day];
      }
      ASSERT_EQ(got, (SoundingFiling{expected, day})) << i << ": " << doy << ' ' << time;
    }
    EXPECT_EQ(store->repeated_count, repeated);
    for (const auto& [day, count] : held) EXPECT_EQ(store->sounding_count[day], count);
  }
}

// A copy of a store (as a month handed on to be written is) holds its soundings without
// their filed times; a sounding filed into it finds the repeats of those all the same.
TEST(SoundingFiling, ACopyFindsTheRepeatsOfTheSoundingsItHolds) {
  constexpr RepeatedStamps kDropped = RepeatedStamps::dropped;
  constexpr FilingOutcome kRepeated = FilingOutcome::repeated;
  auto store = std::make_unique<MonthStore>();
  initialise(*store);
  auto record = std::make_unique<SaoRecord>();
  EXPECT_EQ(file_stamp(*store, *record, 33, 12, 0, 0, kDropped).outcome, kFiled);
  EXPECT_EQ(file_stamp(*store, *record, 33, 23, 55, 0, kDropped).outcome, kFiled);  // the 3rd's
  const std::unique_ptr<MonthStore> copy = copy_of_store(*store);
  EXPECT_EQ(file_stamp(*copy, *record, 33, 12, 0, 0, kDropped), (SoundingFiling{kRepeated, 2}));
  EXPECT_EQ(file_stamp(*copy, *record, 33, 12, 0, 1, kDropped).outcome, kFiled);
  EXPECT_EQ(file_stamp(*copy, *record, 33, 12, 0, 1, kDropped).outcome, kRepeated);
  EXPECT_EQ(file_stamp(*copy, *record, 33, 23, 55, 0, kDropped), (SoundingFiling{kRepeated, 3}));
  EXPECT_EQ(copy->repeated_count, 3);
  EXPECT_EQ(copy->sounding_count[2], 2);
}

TEST(SoundingFiling, ControlCharactersOfTheDataAreBlankLetters) {
  auto record = std::make_unique<SaoRecord>();
  record->layout = SaoLayout::sao4;
  record->index[55] = 8;
  const std::string letters("\n\f\x1b\0\x7f\x9b" "A\xe9", 8);
  for (int k = 1; k <= 8; ++k) record->descriptive_letters[k] = letters[k - 1];
  std::string shown;
  for (int k = 1; k <= 8; ++k) shown += sounding_letter(*record, k);
  EXPECT_EQ(shown, "      A\xe9");
}

}  // namespace
}  // namespace saotables
