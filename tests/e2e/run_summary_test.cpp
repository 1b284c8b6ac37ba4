// What an options run says it did: a run that files no sounding fails and leaves every output
// as it was, the notices of a crowded month are summed up, repeated time stamps are counted,
// and without --station and --system the names come from the records. The dialogue is as
// before in each.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/project_paths.hpp"
#include "support/run_binary.hpp"
#include "support/sao_text.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::ProgramRun;
using testing::run_piped;
using testing::WorkDir;

// Builds small SAO and SAO-XML inputs in a temporary folder, runs the program on them and compares
// exit status, standard error, tables and exports with texts put together here. The helpers below
// write either input records or the notices expected for them, so a change of wording or column
// width in the program has to be made in them too. Option runs are set against dialogue runs of
// the same input, which show every notice and still write tables for an empty month. The last
// tests follow station and system names from the records into the page heading and the JSON
// export.
const std::string kOld = "old tables\r\n";

std::string no_sounding(const std::string& inputs) {
  return "\r\nsaotables(" + inputs +
         ") : run-time error: no sounding with a usable time stamp in the input\r\n";
}

// A record of 2005 (or of 20`year`) with its time stamp and foF2 5.0 MHz (and group 2 when
// given).
std::string record(int day_of_year, int hour, int minute, int second,
                   const std::string& group_2 = "", int year = 5) {
  std::map<int, int> counts{{1, 4}, {3, 11}, {4, 1}};
  if (!group_2.empty()) counts[2] = 1;
  std::string text = testing::index_lines(counts) + "  0.000 60.000 40.500 15.200\r\n";
  if (!group_2.empty()) text += group_2 + "\r\n";
  return text + testing::old_stamp_line(year, day_of_year, hour, minute, second) +
         testing::characteristics_lines({5.0});
}

std::string repeated(const std::string& text, long long count) {
  std::string all;
  for (long long i = 0; i < count; ++i) all += text;
  return all;
}

// Expected once for each April sounding in a file whose first record is of March.
const std::string kMixedMonths =
    "   Data for mixed months, continuing for the Month of        March\r\n";

// Day and count are each right-aligned in 11 columns: day 1 gets ten blanks before it, count 1441
// gets seven.
std::string crowded_day(int day, int count) {
  std::string text = "   Warning md(" + std::string(11 - std::to_string(day).size(), ' ') +
                     std::to_string(day) + ")=)";
  return text + std::string(11 - std::to_string(count).size(), ' ') + std::to_string(count) +
         "\r\n";
}

// Each test gets its own folder, in which old.txt already holds known bytes; a run that must not
// touch its output is checked against them.
struct RunSummaryTest : ::testing::Test {
  WorkDir dir;
  void SetUp() override { dir.write("old.txt", kOld); }
};

TEST_F(RunSummaryTest, ARunThatFilesNoSoundingFailsAndLeavesTheOutputsAsTheyWere) {
  dir.write("empty.sao", "");
  // Only unusable time stamps: an hour 25, a minute 61.
  dir.write("unusable.sao", record(60, 25, 0, 0) + record(61, 12, 61, 0));
  for (int i = 1; i <= 4; ++i) dir.write("e" + std::to_string(i) + ".sao", "");
  struct Case {
    const char* what;
    std::vector<std::string> inputs;
    std::string standard_input;
    std::string named;
  };
  const std::vector<Case> cases{
      {"an empty file", {"empty.sao"}, "", "empty.sao"},
      {"/dev/null", {"/dev/null"}, "", "/dev/null"},
      {"empty standard input", {}, "", "stdin"},
      {"empty standard input as -", {"-"}, "", "stdin"},
      {"unusable time stamps only", {"unusable.sao"}, "", "unusable.sao"},
      {"three inputs", {"empty.sao", "-", "unusable.sao"}, "", "empty.sao, stdin, unusable.sao"},
      {"four inputs", {"e1.sao", "e2.sao", "e3.sao", "e4.sao"}, "", "4 inputs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string output : {"old.txt", "new.txt", "-"}) {
      std::vector<std::string> arguments{"-q", "-o", output, "--export", "exports"};
      arguments.insert(arguments.end(), c.inputs.begin(), c.inputs.end());
      const ProgramRun run = run_piped(dir.str(), c.standard_input, arguments);
      EXPECT_EQ(run.status, 1) << output;
      EXPECT_EQ(run.error, no_sounding(c.named)) << output;
      EXPECT_EQ(run.output, "") << output;
    }
    EXPECT_EQ(dir.read("old.txt"), kOld);
    EXPECT_FALSE(dir.exists("new.txt"));
    EXPECT_FALSE(dir.exists("exports"));
  }
  // A chosen month without a sounding, and every month of inputs without one.
  dir.write("march.sao", record(60, 12, 0, 0));
  const ProgramRun april =
      run_piped(dir.str(), "", {"-q", "--month", "2005-04", "-o", "old.txt", "march.sao"});
  EXPECT_EQ(april.status, 1);
  EXPECT_EQ(april.error, "\r\nsaotables(march.sao) : run-time error: no sounding of 2005-04 "
                         "with a usable time stamp in the input, which holds soundings of "
                         "2005-03\r\n");
  EXPECT_EQ(dir.read("old.txt"), kOld);
  const ProgramRun each = run_piped(
      dir.str(), "", {"-q", "--each-month", "-o", "t-{year}-{month}.txt", "unusable.sao"});
  EXPECT_EQ(each.status, 1);
  EXPECT_EQ(each.error, no_sounding("unusable.sao"));
  EXPECT_EQ(dir.names().size(), 8U) << "a file was written";  // the inputs and old.txt
  // The dialogue writes the blank pages of the empty month, as it always has.
  const ProgramRun dialogue =
      run_piped(dir.str(), "empty.sao\nold.txt\nS\nS\n1\n1\n");
  EXPECT_EQ(dialogue.status, 0) << dialogue.error;
  EXPECT_NE(dir.read("old.txt"), kOld);
}

// A chosen month that the input does not hold: the report names the months it holds, at most
// twelve, then their count.
TEST_F(RunSummaryTest, AChosenMonthWithoutSoundingsNamesTheMonthsTheInputHolds) {
  // The first days of the months of 2005 (not a leap year), and of January and February 2006.
  const std::vector<int> first_days{1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
  std::string fourteen;
  for (int i = 11; i >= 0; --i) fourteen += record(first_days[i], 12, 0, 0);  // out of order
  fourteen += record(1, 12, 0, 0, "", 6) + record(32, 12, 0, 0, "", 6);
  fourteen += record(60, 12, 0, 0);  // March again
  dir.write("fourteen.sao", fourteen);
  dir.write("two.sao", record(121, 12, 0, 0) + record(60, 12, 0, 0) + record(60, 13, 0, 0));
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string held;
  };
  const std::vector<Case> cases{
      {"two months", {"--month", "2005-04", "two.sao"}, "2005-03, 2005-05"},
      {"fourteen months",
       {"--month", "2006-03", "fourteen.sao"},
       "2005-01, 2005-02, 2005-03, 2005-04, 2005-05, 2005-06, 2005-07, 2005-08, 2005-09, "
       "2005-10, 2005-11, 2005-12 and 2 more months"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments{"-q", "-o", "old.txt"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = run_piped(dir.str(), "", arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, "\r\nsaotables(" + c.arguments.back() + ") : run-time error: no sounding of " +
                             c.arguments[1] + " with a usable time stamp in the input, which " +
                             "holds soundings of " + c.held + "\r\n");
    EXPECT_EQ(dir.read("old.txt"), kOld);
  }
}

// Records without a usable time stamp are left out; an options run says how many at the end
// of its notices, as it counts the others. The dialogue shows no such line.
TEST_F(RunSummaryTest, SoundingsWithoutAUsableTimeStampAreCountedAtTheEnd) {
  // An hour 25, a minute 61, a day 400 of the year; and one usable sounding of March.
  dir.write("month.sao", record(60, 25, 0, 0) + record(60, 12, 0, 0) + record(61, 12, 61, 0) +
                             record(400, 12, 0, 0));
  dir.write("one.sao", record(60, 12, 0, 0) + record(60, 24, 0, 0));
  const std::string three = "   3 soundings without a usable time stamp left out\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::vector<Case> cases{
      {"the first month", {"-o", "t1.txt", "month.sao"}, three},
      {"a chosen month", {"--month", "2005-03", "-o", "t2.txt", "month.sao"}, three},
      {"every month", {"--each-month", "-o", "t3-{month}.txt", "month.sao"}, three},
      {"every notice", {"--all-notices", "-o", "t4.txt", "month.sao"}, three},
      {"one", {"-o", "t5.txt", "one.sao"},
       "   1 sounding without a usable time stamp left out\r\n"},
      {"quiet", {"-q", "-o", "t6.txt", "month.sao"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = run_piped(dir.str(), "", c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error, c.error);
  }
  const ProgramRun dialogue = run_piped(dir.str(), "month.sao\ndialogue.txt\n\n\n1\n1\n");
  EXPECT_EQ(dialogue.status, 0);
  EXPECT_EQ(dialogue.output.find("usable"), std::string::npos) << dialogue.output;
  EXPECT_EQ(dir.read("dialogue.txt"), dir.read("t1.txt"));
}

// A month of March 2005 whose 1 March is offered 1465 soundings: 1440 every 30 seconds from
// 00:00:00 to 11:59:30, which fill it, 20 more from 12:00:00 on, then the first five again;
// then twelve soundings of April.
std::string crowded_month() {
  std::string text;
  // Two soundings a minute, 120 an hour: i = 1439 gives hour 11, minute 59, second 30.
  for (int i = 0; i < 1440; ++i) text += record(60, i / 120, i / 2 % 60, i % 2 * 30);
  // Seconds 0 to 19 of 12:00 are new time stamps, so these are beyond the day's limit without
  // being repeats.
  for (int i = 0; i < 20; ++i) text += record(60, 12, 0, i);
  // 00:00:00, 00:00:30, 00:01:00, 00:01:30 and 00:02:00 again: these count both as beyond the
  // limit and as repeats.
  for (int i = 0; i < 5; ++i) text += record(60, 0, i / 2, i % 2 * 30);
  // Day 91 is 1 April (31 + 28 + 31 = 90 days before it), so these run to 12 April.
  for (int i = 0; i < 12; ++i) text += record(91 + i, 12, 0, 0);
  return text;
}

TEST_F(RunSummaryTest, NoticesOfAKindAreShownTenTimesThenCounted) {
  dir.write("month.sao", crowded_month());
  std::string first_ten;
  // 1465 offered less 1440 filed makes 25 notices: ten are shown and 15 counted. Of the 12 April
  // notices ten are shown and two counted.
  for (int count = 1441; count <= 1450; ++count) first_ten += crowded_day(1, count);
  const std::string summed_up = first_ten + repeated(kMixedMonths, 10) +
                                "   ... 2 more soundings of other months left out\r\n"
                                "   ... 15 more soundings beyond 1440 a day left out\r\n"
                                "   5 soundings repeat a time stamp already read\r\n";
  std::string every_one;
  for (int count = 1441; count <= 1465; ++count) every_one += crowded_day(1, count);
  every_one += repeated(kMixedMonths, 12);

  const ProgramRun summed = run_piped(dir.str(), "", {"-o", "new.txt", "month.sao"});
  EXPECT_EQ(summed.status, 0);
  EXPECT_EQ(summed.error, summed_up);
  // The reference for the runs below: how notices are shown must not change the tables.
  const std::string tables = dir.read("new.txt");

  const ProgramRun all =
      run_piped(dir.str(), "", {"--all-notices", "-o", "all.txt", "month.sao"});
  EXPECT_EQ(all.status, 0);
  // Compared as a plain truth value so that a failure prints only the end of the long text.
  EXPECT_TRUE(all.error == every_one + "   5 soundings repeat a time stamp already read\r\n")
      << all.error.substr(all.error.size() - 300);
  EXPECT_EQ(dir.read("all.txt"), tables);

  const ProgramRun quiet = run_piped(dir.str(), "", {"-q", "-o", "quiet.txt", "month.sao"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.error, "");
  EXPECT_EQ(dir.read("quiet.txt"), tables);

  // The dialogue shows every notice and counts nothing, as it always has.
  const ProgramRun dialogue = run_piped(dir.str(), "month.sao\ndialogue.txt\n\n\n1\n1\n");
  EXPECT_EQ(dialogue.status, 0);
  // The dialogue's notices are looked for on standard output, while those of the options runs are
  // on standard error.
  EXPECT_NE(dialogue.output.find(every_one), std::string::npos);
  EXPECT_EQ(dialogue.output.find("repeat"), std::string::npos);
  EXPECT_EQ(dialogue.output.find("more soundings"), std::string::npos);
  // The two empty answers leave station and system blank, which matches the options run because
  // these records have no group 2 to take names from.
  EXPECT_EQ(dir.read("dialogue.txt"), tables);
}

// A run over every month names the month of a crowded day: its day alone does not tell.
// Found as "   Warning md(          1)=)       1441", of no month, in an --each-month run.
TEST_F(RunSummaryTest, ACrowdedDayOfARunOverEveryMonthIsNamedWithItsMonth) {
  dir.write("month.sao", crowded_month());
  std::string named;
  for (int count = 1441; count <= 1450; ++count) {
    std::string line = crowded_day(1, count);
    named += line.insert(line.size() - 2, " in 2005-03");
  }
  const ProgramRun each =
      run_piped(dir.str(), "", {"--each-month", "-o", "t-{year}-{month}.txt", "month.sao"});
  EXPECT_EQ(each.status, 0) << each.error;
  EXPECT_EQ(each.error, named + "2005-03: 5 soundings repeat a time stamp already read\r\n"
                                "   ... 15 more soundings beyond 1440 a day left out\r\n");
  // A chosen month's run names none: it has one month.
  const ProgramRun chosen =
      run_piped(dir.str(), "", {"--month", "2005-03", "-o", "chosen.txt", "month.sao"});
  EXPECT_EQ(chosen.status, 0) << chosen.error;
  EXPECT_EQ(chosen.error.substr(0, crowded_day(1, 1441).size()), crowded_day(1, 1441));
}

TEST_F(RunSummaryTest, TheSameFileTwiceCountsEveryRepeatedSounding) {
  const std::string example = WorkDir::read_file(testing::kExampleMonth);
  dir.write("month.sao", example);
  const ProgramRun once =
      run_piped(dir.str(), "", {"-o", "once.txt", "--export", "once", "month.sao"});
  EXPECT_EQ(once.status, 0);
  // The file must have no repeats of its own, or the second run would count more than the
  // soundings filed once.
  EXPECT_EQ(once.error.find("repeat"), std::string::npos) << once.error;
  long long filed = 0;
  const auto month = nlohmann::json::parse(dir.read("once/month.json"));
  for (const auto& day : month.at("soundings_filed")) filed += day.get<long long>();
  // The comma inserted below needs at least four digits.
  ASSERT_GT(filed, 1000) << month.at("soundings_filed");
  // Each sounding filed the first time is filed again the second: as many repeats.
  std::string count = std::to_string(filed);
  // The program groups thousands: 1234 would become 1,234. One comma is enough below a million.
  count.insert(count.size() - 3, ",");
  const ProgramRun twice =
      run_piped(dir.str(), "", {"-o", "twice.txt", "month.sao", "month.sao"});
  EXPECT_EQ(twice.status, 0);
  EXPECT_TRUE(twice.error.ends_with("   " + count + " soundings repeat a time stamp already read\r\n"))
      << twice.error;
}

// The first page's first two lines: the system, then the station.
std::string page_heading(const std::string& tables) {
  // The inner search finds the end of line one; the outer starts after its CR LF and finds the end
  // of line two. The result keeps the form feed that opens the page.
  const std::size_t second_line_end = tables.find("\r\n", tables.find("\r\n") + 2);
  return tables.substr(0, second_line_end);
}

TEST_F(RunSummaryTest, WithoutNamesGivenTheRecordsNameStationAndSystem) {
  const std::filesystem::path realdata = testing::kRealDataDir;
  const std::string grahamstown = (realdata / "grahamstown-2017-09-05-1245.sao").string();
  const bool real = std::filesystem::exists(grahamstown);
  if (!real) std::cout << "[ NOTE ] ../shared/realdata is missing: only written records\n";
  // A name whose 30th and 31st bytes are the two of an "ø".
  const std::string long_name = "DPS-4D 933/AB12C, NAME " + std::string(29, 'N') + "\xc3\xb8x, A";
  dir.write("written.sao", record(60, 12, 0, 0, "Generated soundings") +
                               record(60, 13, 0, 0, long_name) +
                               record(60, 14, 0, 0, "OTHER/AB12C, NAME Other"));
  struct Case {
    std::string input;
    std::vector<std::string> names;
    std::string system;   // 30 characters each
    std::string station;
  };
  // SAO-XML states them: the first record that states any gives them.
  const std::string xml_record =
      "<SAORecord StartTimeUTC=\"2024-03-01T%02d:00:00Z\" URSICode=\"%s\" StationName=\"%s\" "
      "SourceType=\"%s\"><CharacteristicList><URSI ID=\"00\" Val=\"5.5\"/>"
      "</CharacteristicList></SAORecord>\n";
  const auto xml = [&](int hour, const char* code, const char* name, const char* system) {
    char text[512];
    std::snprintf(text, sizeof text, xml_record.c_str(), hour, code, name, system);
    return std::string(text);
  };
  dir.write("written.xml", "<SAORecordList>\n" + xml(12, "", " ", "") +
                               xml(13, "AB12C", "Somewhere", "DPS-4D") +
                               xml(14, "AB12C", "Other", "Other") + "</SAORecordList>\n");
  dir.write("code.xml", "<SAORecord StartTimeUTC=\"2024-03-01T12:00:00Z\" URSICode=\"AB12C\"/>");
  std::vector<Case> cases{
      // The second record is the first of that shape; its name is cut so that its code stays
      // whole (the 30th byte would have cut the "ø").
      {"written.sao", {}, "DPS-4D 933", std::string(22, 'N') + " (AB12C)"},
      {"written.xml", {}, "DPS-4D", "Somewhere (AB12C)"},
      {"written.xml", {"--system", "Mine"}, "Mine", "Somewhere (AB12C)"},
      {"code.xml", {}, "", "AB12C"},
      {"written.sao", {"--station", ""}, "DPS-4D 933", ""},
      {"written.sao", {"--system", "Mine"}, "Mine", std::string(22, 'N') + " (AB12C)"},
      {"written.sao", {"--station", "A", "--system", "B"}, "B", "A"},
  };
  const std::string excerpt =
      (realdata / "saoxml" / "millstone-hill-2025-09-03-excerpt.sao.xml").string();
  if (std::filesystem::exists(excerpt)) {
    cases.push_back({excerpt, {}, "DPS-4D", "Millstone Hill (MHJ45)"});
  }
  if (real) {
    cases.push_back({grahamstown, {}, "DPS-4D 933", "Grahamstown (GR13L)"});
    cases.push_back({grahamstown, {"--station="}, "DPS-4D 933", ""});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " " + ::testing::PrintToString(c.names));
    std::vector<std::string> arguments = c.names;
    for (const char* argument : {"-q", "-o", "tables.txt", "--export", "exports"}) {
      arguments.push_back(argument);
    }
    arguments.push_back(c.input);
    const ProgramRun run = run_piped(dir.str(), "", arguments);
    ASSERT_EQ(run.status, 0) << run.error;
    const std::string heading = page_heading(dir.read("tables.txt"));
    const std::string system = (c.system + std::string(30, ' ')).substr(0, 30);
    const std::string station = (c.station + std::string(30, ' ')).substr(0, 30);
    EXPECT_EQ(heading.substr(1, 5 + 30), "     " + system) << heading;
    EXPECT_EQ(heading.substr(heading.find("\r\n") + 2, 5 + 30), "     " + station) << heading;
    const std::string json = dir.read("exports/month.json");
    const auto trimmed = [](std::string text) {
      return text.erase(text.find_last_not_of(' ') + 1);
    };
    EXPECT_NE(json.find("\"station\":\"" + trimmed(station) + "\""), std::string::npos);
    EXPECT_NE(json.find("\"system\":\"" + trimmed(system) + "\""), std::string::npos);
  }
}

}  // namespace
}  // namespace saotables
