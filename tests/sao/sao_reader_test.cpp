// The record reader: group layouts and line counts, carry-over, end of the input, errors, and
// how the layout of each record is told.
#include "sao/sao_reader.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "core/run_error.hpp"
#include "support/project_paths.hpp"
#include "support/run_error_of.hpp"
#include "support/sao_text.hpp"

namespace saotables {
namespace {

using testing::group_lines;
using testing::index_lines;
using testing::int_field;
using testing::old_stamp_line;
using testing::real_field;

// A small old-layout record: constants, stamp, 24 characteristics, 14 flags.
std::string small_record(int doy, int hh, int mm, double fof2, const std::string& flags = "") {
  // The counts fix which lines follow, and the text below must be written in ascending group order
  // to match them. Five constants fit one line of 16, the 11 stamp digits take one, and 24
  // characteristics at 15 a line take two; with the two index lines the record is six lines
  // without flags.
  std::map<int, int> counts{{1, 5}, {3, 11}, {4, 24}};
  // Group 41 is announced only when its line is also written below; a count without the line would
  // make the reader take the next record's index for flags. The flags go out as one line, so a
  // caller may pass at most 120.
  if (!flags.empty()) counts[41] = static_cast<int>(flags.size());
  std::string text = index_lines(counts);
  text += group_lines(5, 16, [](int i) { return real_field(i * 10.5, 7, 3); });
  text += old_stamp_line(5, doy, hh, mm, 0);
  // The vector counts from 0 and the record from 1: values[0] comes back as characteristics[1],
  // and values[23] as characteristics[24]. The zeros between them are real data, which overwrite
  // whatever an earlier record left there.
  std::vector<double> values(24, 0.0);
  values[0] = fof2;
  values[23] = 3000.0;
  text += testing::characteristics_lines(values);
  if (!flags.empty()) text += flags + "\r\n";
  return text;
}

// Reads one record whose groups mostly spill onto a second line, then a small record right behind
// it. A wrong line count in any group would shift all that follows, so the checks on last elements
// and on the second record prove the boundaries as well as the values.
TEST(SaoReader, ReadsEveryGroupKindWithItsLineCount) {
  // Counts chosen so that every layout takes one more line than a full one, where it can.
  std::map<int, int> counts{{1, 17},  {2, 500}, {3, 121}, {4, 16},  {5, 61},  {6, 17},
                            {7, 41},  {9, 61},  {10, 121}, {11, 21}, {37, 14}, {41, 121},
                            {42, 14}};
  // Group 2 announces 500 but is followed by a single text line: in the old layout its count does
  // not set how many lines are read.
  std::string text = index_lines(counts);
  text += group_lines(17, 16, [](int i) { return real_field(i, 7, 3); });
  text += "system text\r\n";
  // Element i is the hexadecimal digit i % 16, so element 15 is F, read as 15, and element 60 is
  // C, read as 12, since 60 = 3 * 16 + 12. Digit 121 stands alone on the second line.
  text += group_lines(121, 120, [](int i) { return std::string(1, "0123456789ABCDEF"[i % 16]); });
  text += group_lines(16, 15, [](int i) { return real_field(i + 0.5, 8, 3); });
  text += group_lines(61, 60, [](int i) { return int_field(i % 100, 2); });
  text += group_lines(17, 16, [](int i) { return real_field(-i, 7, 3); });
  // Three-column integers at 40 a line: element 41 is the first field of the second line and holds
  // 41 * 3 = 123, which fills its field with no blank between neighbours.
  text += group_lines(41, 40, [](int i) { return int_field(i * 3, 3); });
  text += group_lines(61, 60, [](int i) { return int_field(i % 90, 2); });
  text += group_lines(121, 120, [](int i) { return int_field(i % 10, 1); });
  text += group_lines(21, 20, [](int i) { return real_field(i / 8.0, 6, 3); });
  // Each field is nine columns with an explicit E. Element 14, alone on the second line, is
  // 1.2340E+4, or 12340.
  text += group_lines(14, 13, [](int i) { return "1.2340E+" + std::to_string(i % 10); });
  text += group_lines(121, 120, [](int i) { return int_field(i % 2, 1); });
  // The same nine columns with neither point nor E: the last four digits of 12340 count as
  // decimals and +1 is the exponent, so the field reads as 1.2340 * 10 = 12.34.
  text += group_lines(14, 13, [](int) { return std::string("  12340+1"); });
  text += small_record(32, 1, 2, 4.5);

  InputSource source = make_memory_source(text, "DATA.SAO");
  auto record = std::make_unique<SaoRecord>();
  ASSERT_EQ(read_sao_record(source, *record), ReadResult::complete);
  EXPECT_EQ(record->layout, SaoLayout::old_layout);
  EXPECT_FLOAT_EQ(record->constants[6], 6.0F);  // only the first 6 of 17 are kept
  EXPECT_EQ(std::string(record->system_text.begin() + 1, record->system_text.begin() + 12),
            "system text");
  // The text line has 11 characters, so column 13 lies past its end and must read as a blank, not
  // as an old or undefined character.
  EXPECT_EQ(record->system_text[13], ' ');
  EXPECT_EQ(record->time_stamp[15], 15);
  EXPECT_EQ(record->time_stamp[60], 12);  // capacity 60 of 121 digits
  EXPECT_FLOAT_EQ(record->characteristics[16], 16.5F);
  EXPECT_EQ(record->group_5[20], 20);
  EXPECT_EQ(record->group_7[41], 123);
  EXPECT_EQ(record->group_9[61], 61);
  EXPECT_EQ(record->group_10[121], 1);
  EXPECT_FLOAT_EQ(record->group_11[21], 2.625F);
  EXPECT_FLOAT_EQ(record->group_37[14], 12340.0F);
  EXPECT_EQ(record->edit_flags[120], 0);
  EXPECT_EQ(record->edit_flags[119], 1);
  EXPECT_FLOAT_EQ(record->group_42[14], 12.34F);
  // The next record starts exactly where this one's lines end.
  ASSERT_EQ(read_sao_record(source, *record), ReadResult::complete);
  EXPECT_EQ(record->time_stamp[5], 2);
  EXPECT_FLOAT_EQ(record->characteristics[1], 4.5F);
  // Carry-over applies to elements a record lacks. This one does carry 24 characteristics, so its
  // zero replaces the 16.5 left by the first record.
  EXPECT_FLOAT_EQ(record->characteristics[16], 0.0F);
  EXPECT_EQ(read_sao_record(source, *record), ReadResult::end_of_file);
}

// Both reads go into the same SaoRecord on purpose: the reader changes only what the second record
// supplies, and a fresh object for each record would lose the carried values.
TEST(SaoReader, ElementsARecordDoesNotCarryKeepThePreviousValues) {
  // Five stamp digits are announced, year 05 and day 033, so elements 1 to 5 are replaced while 6
  // and 7 keep the 1 and 3 of hour 13. Groups 4 and 41 are not announced and stay whole.
  std::string second = index_lines({{3, 5}}) + "05033\r\n";
  InputSource source = make_memory_source(small_record(32, 13, 45, 6.1, "11111") + second, "F");
  auto record = std::make_unique<SaoRecord>();
  ASSERT_EQ(read_sao_record(source, *record), ReadResult::complete);
  ASSERT_EQ(read_sao_record(source, *record), ReadResult::complete);
  EXPECT_EQ(record->time_stamp[5], 3);   // new day digits
  EXPECT_EQ(record->time_stamp[6], 1);   // hour from the record before
  EXPECT_EQ(record->time_stamp[7], 3);
  EXPECT_FLOAT_EQ(record->characteristics[1], 6.1F);
  EXPECT_EQ(record->edit_flags[5], 1);
  EXPECT_EQ(record->index[4], 0);  // the index itself is always the record's own
}

// The end may fall between records, inside the index or inside a group. In each of these cases the
// reader answers end_of_file and raises no error, so a caller cannot tell a clean end from a
// cut-off record by the result alone.
TEST(SaoReader, EndOfTheInput) {
  auto record = std::make_unique<SaoRecord>();
  {  // empty input
    InputSource source = make_memory_source("", "F");
    EXPECT_EQ(read_sao_record(source, *record), ReadResult::end_of_file);
  }
  {  // one blank line after the last record: the second index line meets the end
    InputSource source = make_memory_source(small_record(32, 1, 0, 5.0) + "\r\n", "F");
    EXPECT_EQ(read_sao_record(source, *record), ReadResult::complete);
    EXPECT_EQ(read_sao_record(source, *record), ReadResult::end_of_file);
  }
  {  // two blank lines: an index of zeros, a record without groups
    InputSource source = make_memory_source(small_record(32, 1, 0, 5.0) + "\r\n\r\n", "F");
    EXPECT_EQ(read_sao_record(source, *record), ReadResult::complete);
    EXPECT_EQ(read_sao_record(source, *record), ReadResult::complete);
    EXPECT_EQ(record->index[3], 0);
    // With no group announced, the value comes from the record before: an empty record still
    // counts as complete and repeats the old data.
    EXPECT_FLOAT_EQ(record->characteristics[1], 5.0F);
    EXPECT_EQ(read_sao_record(source, *record), ReadResult::end_of_file);
  }
  {  // no line end on the last line
    std::string text = small_record(32, 1, 0, 5.0);
    // Drops the two bytes CR LF. The last line must still count as a full line, so the end is
    // reported one read later.
    text.resize(text.size() - 2);
    InputSource source = make_memory_source(text, "F");
    EXPECT_EQ(read_sao_record(source, *record), ReadResult::complete);
    EXPECT_EQ(read_sao_record(source, *record), ReadResult::end_of_file);
  }
  {  // a record cut short inside a group of two lines
    // Eighty values need two lines of 40 and only the first is there.
    std::string text = index_lines({{7, 80}}) +
                       group_lines(40, 40, [](int i) { return int_field(i, 3); });
    InputSource source = make_memory_source(text, "F");
    EXPECT_EQ(read_sao_record(source, *record), ReadResult::end_of_file);
    // The first line was stored before the second was found missing. After end_of_file the record
    // may therefore be partly overwritten and must not be taken for the last complete one.
    EXPECT_EQ(record->group_7[40], 40);
  }
}

// Runs of records that announce no group at all (two index lines that read as zeros), read
// at once, are the records read_sao_record reads there one by one: the same number, the same
// lines, the same record left, the same next record or end. Shapes found to read slowly:
// empty lines, CR LF lines, blank lines, zeros, CRs inside the fields.
TEST(SaoReader, RunsOfRecordsThatAnnounceNoGroupAreReadAtOnce) {
  const std::string good = small_record(32, 1, 0, 5.0);  // 7 lines
  // Exactly 40 fields of three columns, each reading as zero, so the whole width of an index line
  // is filled.
  const std::string zeros(120, '0');
  const std::vector<std::string> shapes{
      "\n\n\n\n",  // two records
      "\n\n\n",    // one, then a line for the next record
      "\r\n\r\n",
      std::string(79, ' ') + "\n" + std::string(200, ' ') + "\n",  // beyond column 120: unread
      zeros + "\n" + zeros + "x\n",                               // column 121 is never read
      " \r0x\n  0\r\n",                                           // the fields end at a CR
      "  1\n\n",                                                  // announces group 1: none
      " 0 \n 00\n\n\n",
      "\n\n\n ",  // the last line without its line end
      "\n\n\n\n\n\n\n\n\n",
  };
  for (const std::string& shape : shapes) {
    // Each shape is tried alone, before a record, between two records, and before a line starting
    // with x, which cannot be read as an index. The run must stop at the right line whether data,
    // an end or an error follows.
    for (const std::string& text : {shape, shape + good, good + shape + good, shape + "x\n"}) {
      SCOPED_TRACE(::testing::PrintToString(text.substr(0, 60)));
      auto one_by_one = std::make_unique<SaoRecord>();
      auto at_once = std::make_unique<SaoRecord>();
      // Two sources over the same text advance side by side: plain uses read_sao_record alone,
      // quick lets read_empty_records go first.
      InputSource plain = make_memory_source(text, "F");
      InputSource quick = make_memory_source(text, "F");
      // A round takes one run of empty records and then one ordinary read on both sides. The texts
      // end after a few rounds, by error or end of file; 20 merely bounds the loop should a reader
      // stop advancing.
      for (int records = 0; records < 20; ++records) {
        const std::size_t empty = read_empty_records(quick, *at_once);
        // Replays with single reads the number of records the fast path claims. Claiming too many
        // shows here as a result other than complete; claiming too few is allowed, since the
        // ordinary read below takes the rest.
        for (std::size_t counted = 0; counted < empty; ++counted) {
          ASSERT_EQ(read_sao_record(plain, *one_by_one), ReadResult::complete);
          ASSERT_EQ(one_by_one->index, at_once->index);
        }
        EXPECT_EQ(plain.line_number(), quick.line_number());
        // Declared outside the lambdas so that the result survives the call; after an error the
        // flag stays false.
        bool plain_complete = false;
        bool quick_complete = false;
        const std::optional<RunError> plain_error = testing::run_error_of([&] {
          plain_complete = read_sao_record(plain, *one_by_one) == ReadResult::complete;
        });
        const std::optional<RunError> quick_error = testing::run_error_of([&] {
          quick_complete = read_sao_record(quick, *at_once) == ReadResult::complete;
        });
        ASSERT_EQ(plain_error.has_value(), quick_error.has_value());
        // Both sides must fail at the same line and column. Reading does not go on after an error,
        // so this text is finished.
        if (plain_error) {
          EXPECT_EQ(plain_error->location, quick_error->location);
          break;
        }
        ASSERT_EQ(plain_complete, quick_complete);
        EXPECT_EQ(one_by_one->index, at_once->index);
        EXPECT_EQ(one_by_one->layout, at_once->layout);
        // The stamp is carried over when a record has none, so equality here also shows that the
        // fast path leaves earlier values untouched.
        EXPECT_EQ(one_by_one->time_stamp, at_once->time_stamp);
        EXPECT_EQ(plain.line_number(), quick.line_number());
        if (!plain_complete) break;
      }
    }
  }
  // How many there are, for a few of them.
  auto record = std::make_unique<SaoRecord>();
  // The comparison above would also pass if the fast path always answered 0; these counts rule
  // that out. Three line ends give one record and leave a line over, and a fourth line without its
  // LF does not complete a second one.
  for (const auto& [text, records] : std::vector<std::pair<std::string, std::size_t>>{
           {"\n\n\n\n", 2}, {"\n\n\n", 1}, {"\n\n\n ", 1}, {"\n", 0},
           {good, 0}, {"  1\n\n", 0}, {zeros + "\n" + zeros + "x\n", 1}}) {
    InputSource source = make_memory_source(text, "F");
    EXPECT_EQ(read_empty_records(source, *record), records) << text;
  }
}

struct ErrorCase {
  const char* what;
  std::string text;
  int number;
  const char* location;
};

TEST(SaoReader, UnreadableFieldsEndTheRunNamingLineAndColumn) {
  const std::string good = small_record(32, 1, 0, 5.0);  // 7 lines
  const std::vector<ErrorCase> cases{
      {"letter in the index", index_lines({{1, 5}}).replace(4, 1, "x"), 6101, "F line 1 column 4"},
      {"Ctrl-Z after the last line", good + "\x1a", 6101, "F line 7 column 1"},
      {"non-hex stamp digit", good + index_lines({{3, 11}}) + "0503G120000\r\n", 6510,
       "F line 9 column 5"},
      {"bad real", good + index_lines({{4, 2}}) + "   1.2.3   4.000\r\n", 6103,
       "F line 9 column 1"},
      {"bad value beyond the capacity is still checked",
       index_lines({{1, 17}}) + group_lines(17, 16, [](int i) {
         return i == 17 ? std::string("  1..0 ") : real_field(i, 7, 3);
       }),
       6103, "F line 4 column 1"},
      {"bad value in a trace group the tables do not use",
       good + index_lines({{7, 80}, {11, 20}}) +
           group_lines(80, 40,
                       [](int i) { return i == 47 ? std::string(" 4-") : int_field(i, 3); }) +
           group_lines(20, 20, [](int i) { return real_field(i, 6, 3); }),
       6101, "F line 10 column 19"},
      {"bad exponent in a dropped group",
       good + index_lines({{37, 13}}) +
           group_lines(13, 13,
                       [](int i) { return std::string(i == 13 ? "1.2340E+ " : "1.2340E+1"); }),
       6103, "F line 9 column 109"},
  };
  for (const ErrorCase& c : cases) {
    // Dropping a group's values must not drop its checks: the same error at the same place is
    // expected in both modes.
    for (const KeptValues kept : {KeptValues::every_group, KeptValues::used_groups}) {
      SCOPED_TRACE(std::string(c.what) +
                   (kept == KeptValues::used_groups ? ", used groups only" : ""));
      InputSource source = make_memory_source(c.text, "F");
      auto record = std::make_unique<SaoRecord>();
      const std::optional<RunError> error = saotables::testing::run_error_of([&] {
        // Good records ahead of the bad field are read and passed over. If no error comes, the
        // loop stops at the end of the input and the assertion below fails.
        while (read_sao_record(source, *record, kept) == ReadResult::complete) {
        }
      });
      ASSERT_TRUE(error.has_value()) << "no error";
      EXPECT_EQ(error->number, c.number);
      EXPECT_EQ(error->operation, "READ");
      EXPECT_EQ(error->file, "F");
      EXPECT_EQ(error->location, c.location);
    }
  }
}

TEST(SaoReader, KeepingOnlyTheUsedGroupsReadsTheSameRecordBoundaries) {
  // Groups 7 and 11 are the ones not kept here, and each needs two lines (41 at 40 a line, 21 at
  // 20 a line), so skipping them with a wrong line count would misplace the flags and the next
  // record.
  std::string text = index_lines({{1, 5}, {3, 11}, {4, 24}, {7, 41}, {11, 21}, {41, 14}});
  text += group_lines(5, 16, [](int i) { return real_field(i * 10.5, 7, 3); });
  text += testing::old_stamp_line(5, 32, 1, 2, 0);
  text += testing::characteristics_lines(std::vector<double>(24, 2.5));
  // The values are negative, so none is zero: a stored group would show -1 in element 1, which the
  // zero expected below tells apart. Even -41 still fits three columns.
  text += group_lines(41, 40, [](int i) { return int_field(-i, 3); });
  text += group_lines(21, 20, [](int i) { return real_field(-i / 8.0, 6, 3); });
  text += "44444444444444\r\n";
  text += small_record(33, 4, 5, 6.5);
  InputSource source = make_memory_source(text, "F");
  auto record = std::make_unique<SaoRecord>();
  ASSERT_EQ(read_sao_record(source, *record, KeptValues::used_groups), ReadResult::complete);
  EXPECT_FLOAT_EQ(record->constants[5], 52.5F);
  EXPECT_EQ(record->time_stamp[5], 2);
  EXPECT_FLOAT_EQ(record->characteristics[24], 2.5F);
  EXPECT_EQ(record->edit_flags[14], 4);
  EXPECT_EQ(record->group_7[1], 0);  // read and checked, not kept
  EXPECT_EQ(record->group_11[21], 0.0F);
  // Succeeds only if the unkept groups used up exactly their own lines.
  ASSERT_EQ(read_sao_record(source, *record, KeptValues::used_groups), ReadResult::complete);
  EXPECT_FLOAT_EQ(record->characteristics[1], 6.5F);
  EXPECT_EQ(read_sao_record(source, *record, KeptValues::used_groups), ReadResult::end_of_file);
}

// ---- SAO-4 ----

std::string sao4_record(const std::string& preface, int version = 4, int system_lines = 1,
                        const std::map<int, int>& more = {}) {
  // In this layout the count of group 2 is a number of lines, that of group 3 is the length of the
  // preface, and entry 80 holds the version and has no data lines of its own.
  std::map<int, int> counts{{1, 5}, {2, system_lines}, {3, static_cast<int>(preface.size())},
                            {4, 24}, {80, version}};
  // The extra counts must be in the map before the index is written from it; an entry for a group
  // already listed replaces its count.
  for (const auto& [group, count] : more) counts[group] = count;
  std::string text = index_lines(counts);
  text += group_lines(5, 16, [](int i) { return real_field(i * 1.5, 7, 3); });
  for (int i = 0; i < system_lines; ++i) text += "SYSTEM LINE " + std::to_string(i) + "\r\n";
  // This line ends in LF alone while the others end in CR LF, so both line ends occur within one
  // record.
  text += preface + "\n";
  std::vector<double> values(24, 9999.0);
  values[0] = 7.25;
  text += testing::characteristics_lines(values);
  // The map yields its keys in ascending order, which is the order the reader expects. Only groups
  // 7 and 55 get data here; any other group is merely announced, which the test of group 61 relies
  // on.
  for (const auto& [group, count] : more) {
    // Group 7 here has reals of eight columns, 15 a line, where the old layout has integers of
    // three columns, 40 a line. Reading it by the wrong layout would fail or lose the line count.
    if (group == 7) text += group_lines(count, 15, [](int i) { return real_field(i, 8, 3); });
    if (group == 55) text += std::string(static_cast<std::size_t>(count), 'A') + "\r\n";
  }
  return text;
}

// Neither the version entry nor the start of group 3 decides alone: version 4 with FF, FE or AA is
// SAO-4, but version 1 with the same FF preface is old. The three system lines check that the
// count of group 2 is followed once SAO-4 is recognised.
TEST(SaoReader, TellsTheLayoutOfEachRecord) {
  struct Case {
    const char* what;
    std::string text;
    SaoLayout layout;
  };
  const std::vector<Case> cases{
      {"FF preface", sao4_record("FF2020095040408150000"), SaoLayout::sao4},
      {"FE preface", sao4_record("FE2009336120200000000"), SaoLayout::sao4},
      {"AA preface, three system lines", sao4_record("AA2006003010300050000", 4, 3),
       SaoLayout::sao4},
      {"version 1 stays old", sao4_record("FF2020095040408150000", 1), SaoLayout::old_layout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputSource source = make_memory_source(c.text, "F");
    auto record = std::make_unique<SaoRecord>();
    ASSERT_EQ(read_sao_record(source, *record), ReadResult::complete);
    EXPECT_EQ(record->layout, c.layout);
    if (c.layout == SaoLayout::old_layout) {
      EXPECT_EQ(record->time_stamp[1], 15);  // "FF" read as hexadecimal digits
    } else {
      EXPECT_EQ(record->preface[3], '2');
    }
    EXPECT_FLOAT_EQ(record->characteristics[1], 7.25F);
    EXPECT_EQ(read_sao_record(source, *record), ReadResult::end_of_file);
  }
}

// The counterpart case: entry 80 is 5, but the stamp starts with digits, so the record is old. The
// layout is told anew for each record, hence an old one must be recognised again right after an
// SAO-4 one.
TEST(SaoReader, OldRecordWithVersionEntryAndDigitStampStaysOld) {
  std::string text = index_lines({{3, 11}, {80, 5}}) + old_stamp_line(5, 32, 12, 0, 0);
  text += sao4_record("FF2020095040408150000");  // and a file may mix both kinds
  text += index_lines({{3, 11}, {80, 5}}) + old_stamp_line(5, 33, 12, 0, 0);
  InputSource source = make_memory_source(text, "F");
  auto record = std::make_unique<SaoRecord>();
  ASSERT_EQ(read_sao_record(source, *record), ReadResult::complete);
  EXPECT_EQ(record->layout, SaoLayout::old_layout);
  EXPECT_EQ(record->time_stamp[5], 2);
  ASSERT_EQ(read_sao_record(source, *record), ReadResult::complete);
  EXPECT_EQ(record->layout, SaoLayout::sao4);
  ASSERT_EQ(read_sao_record(source, *record), ReadResult::complete);
  EXPECT_EQ(record->layout, SaoLayout::old_layout);
  EXPECT_EQ(record->time_stamp[5], 3);
  EXPECT_EQ(read_sao_record(source, *record), ReadResult::end_of_file);
}

TEST(SaoReader, Sao4GroupsBeyondTheOldOnesAndOverCapacity) {
  // At 15 a line, 918 values fill 61 lines and leave 3 for a 62nd. The text is read twice over, so
  // a line miscounted in the long group would spoil the second record.
  std::string text = sao4_record("AA2006003010300050000", 4, 1, {{7, 918}, {55, 14}});
  InputSource source = make_memory_source(text + text, "F");
  auto record = std::make_unique<SaoRecord>();
  ASSERT_EQ(read_sao_record(source, *record), ReadResult::complete);
  EXPECT_EQ(record->descriptive_letters[14], 'A');
  ASSERT_EQ(read_sao_record(source, *record), ReadResult::complete);
  EXPECT_EQ(read_sao_record(source, *record), ReadResult::end_of_file);
}

TEST(SaoReader, Sao4RecordCutShortOrUnreadable) {
  auto record = std::make_unique<SaoRecord>();
  {
    std::string text = sao4_record("FF2020095040408150000");
    // The search starts at the last character before the final CR LF and so finds the line end
    // before it; adding 2 keeps that line end. What goes is the line with characteristics 16 to
    // 24.
    text.resize(text.rfind("\r\n", text.size() - 3) + 2);  // drop the last group-4 line
    InputSource source = make_memory_source(text, "F");
    EXPECT_EQ(read_sao_record(source, *record), ReadResult::end_of_file);
  }
  {
    std::string text = sao4_record("FF2020095040408150000");
    // The text ends in 9999.000 and CR LF, so the fifth byte from the end is the first decimal.
    // The line holds nine fields of eight columns, and the ninth starts at 8 * 8 + 1 = 65, the
    // column expected below.
    text.replace(text.size() - 5, 1, "x");  // in the last field of group 4
    InputSource source = make_memory_source(text, "F");
    const std::optional<RunError> error = saotables::testing::run_error_of([&] {
      read_sao_record(source, *record);
    });
    ASSERT_TRUE(error.has_value()) << "no error";
    EXPECT_EQ(error->number, 6103);
    EXPECT_EQ(error->location, "F line 7 column 65");
  }
  {
    // Group 61 is announced but has no layout the reader knows. It cannot tell how many lines to
    // pass, so it must stop with an error and not guess.
    InputSource source =
        make_memory_source(sao4_record("FF2020095040408150000", 4, 1, {{61, 3}}), "F");
    const std::optional<RunError> error = saotables::testing::run_error_of([&] {
      read_sao_record(source, *record);
    });
    ASSERT_TRUE(error.has_value()) << "no error";
    EXPECT_EQ(error->number, 6190);
    // The place is the index entry itself: 61 is field 21 of the second index line, at column 20 *
    // 3 + 1 = 61. That column and group number agree is chance.
    EXPECT_EQ(error->location, "F line 2 column 61");
    EXPECT_NE(error->message.find("61"), std::string::npos);
  }
}

// ---- real files ----

std::filesystem::path realdata() {
  return testing::kRealDataDir;
}

TEST(SaoReader, RealSao4FilesReadToTheirEnd) {
  // The files are optional: without the directory the test is reported as skipped, not failed.
  if (!std::filesystem::exists(realdata())) GTEST_SKIP() << "no real SAO files at " << realdata();
  const std::vector<std::pair<std::string, int>> files{
      {"tromso-2020-04-04_08-15min.sao", 476}, {"grahamstown-2017-09-05-1245.sao", 1},
      {"bearlake-2006-01-03-0005.sao", 1},     {"darwin-2008-01-20-0700.sao", 1},
      {"boulder-2009-12-02-0000.sao", 1}};
  for (const auto& [name, expected] : files) {
    SCOPED_TRACE(name);
    // Binary mode hands over the bytes unchanged, line ends included, since these are part of what
    // is tested.
    std::ifstream file(realdata() / name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    InputSource source = make_memory_source(bytes.str(), name);
    auto record = std::make_unique<SaoRecord>();
    int records = 0;
    while (read_sao_record(source, *record) == ReadResult::complete) {
      EXPECT_EQ(record->layout, SaoLayout::sao4);
      ++records;
    }
    // The number of records is checked as well as the layout, because a reader that met the end
    // too early would also leave the loop without an error.
    EXPECT_EQ(records, expected);
  }
}

}  // namespace
}  // namespace saotables
