// The sounding loop: which soundings are filed under which day, with which values and letters.
#include "run/sounding_loop.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/month_store.hpp"
#include "run/month_inputs.hpp"
#include "run/open_files.hpp"
#include "run/opener_thread.hpp"
#include "support/captured_fd.hpp"
#include "support/gzip_bytes.hpp"
#include "support/run_error_of.hpp"
#include "support/sao_text.hpp"
#include "support/work_dir.hpp"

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
  EXPECT_EQ(run.store->mixed_month_count, 1);
  EXPECT_EQ(run.console, kMixedFebruary);
}

TEST(SoundingLoop, SameMonthOfAnotherYearIsAnotherMonth) {
  LoopRun run = run_loop(records({{.yy = 5, .doy = 33}, {.yy = 4, .doy = 33}, {.yy = 5, .doy = 34}}));
  EXPECT_EQ(run.store->run_year, 2005);
  EXPECT_EQ(run.store->sounding_count[2], 1);
  EXPECT_EQ(run.store->sounding_count[3], 1);
  EXPECT_EQ(run.store->mixed_month_count, 1);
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
    EXPECT_EQ(run.store->unusable_stamp_count, 1);
    EXPECT_EQ(run.store->mixed_month_count, 0);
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
  EXPECT_EQ(run.store->past_last_day_count, 1);  // 23:55 on 31 March belongs to April
  EXPECT_EQ(run.store->mixed_month_count, 0);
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

// ---- a month from many files ----

// A folder "month" of files written by the test, read as one run with read_month.
struct ManyFiles : ::testing::Test {
  testing::WorkDir dir;
  LoopRun run;
  std::optional<RunError> error;
  void SetUp() override {
    std::filesystem::create_directory(dir.path / "month");
    initialise(*run.store);
  }
  std::string path(const std::string& name) const { return (dir.path / name).string(); }
  // `meanwhile` runs once the inputs are listed and the first is open, before the reading.
  void read(const std::vector<std::string>& names, const std::string& output_name = "",
            ReadAheadPool pool = {}, const std::function<void()>& meanwhile = {}) {
    testing::CapturedFd captured;
    Console console;
    console.fd = captured.fd();
    error = testing::run_error_of([&] {
      MonthInputs inputs = open_month_inputs(names, true);
      GuardedOutput guard;
      std::optional<OutputFile> output;
      if (!output_name.empty()) {
        output = open_output_file(output_name, console, inputs.fd);
        guard = guard_of(*output);
      }
      if (meanwhile) meanwhile();
      read_month(inputs, guard, *run.record, *run.store, console, pool);
      if (output) abandon_output_file(*output);
    });
    console_end_run(console);
    run.console += captured.bytes();
  }
};

TEST_F(ManyFiles, FilesAreReadInTurnAsOneMonth) {
  // Soundings of 1 to 3 February in three files: the month, the notices and the day counts go
  // on from file to file; a gzip file is read like the others.
  dir.write("month/a.sao", records({{.doy = 32, .hh = 1}, {.doy = 31}}));
  dir.write("month/b.sao.gz", testing::gzip_bytes(old_record({.doy = 32, .hh = 2})));
  dir.write("c.sao", records({{.doy = 33}, {.yy = 4, .doy = 33}}));
  read({path("month"), path("c.sao")});
  ASSERT_FALSE(error) << format_report(*error);
  EXPECT_EQ(run.store->run_month, 2);
  EXPECT_EQ(run.store->sounding_count[1], 2);
  EXPECT_EQ(run.store->sounding_time[1][2], 20000);
  EXPECT_EQ(run.store->sounding_count[2], 1);
  EXPECT_EQ(run.console, kMixedFebruary + kMixedFebruary);
}

TEST_F(ManyFiles, AFullDayCountsItsSoundingsAcrossFiles) {
  std::string first;
  for (int i = 0; i < 1439; ++i) first += old_record({.doy = 33, .hh = i / 55 % 23, .mm = i % 55});
  dir.write("month/1.sao", first);
  dir.write("month/2.sao", records({{.doy = 33, .hh = 23}, {.doy = 33, .hh = 23, .mm = 1}}));
  read({path("month")});
  ASSERT_FALSE(error) << format_report(*error);
  EXPECT_EQ(run.store->sounding_count[2], 1440);
  EXPECT_EQ(run.console, "   Warning md(          2)=)       1441\r\n");
}

TEST_F(ManyFiles, ARecordCutShortAtTheEndOfAFileIsLeftOut) {
  // a.sao ends inside its second record (index and group 1 only, no line end): concatenated,
  // the record would take b.sao's lines as its groups.
  const std::string cut = old_record({.doy = 33, .hh = 7});
  dir.write("month/a.sao", old_record({.doy = 33, .hh = 5}) +
                               cut.substr(0, cut.find("\r\n", 250)));
  dir.write("month/b.sao", old_record({.doy = 33, .hh = 9}));
  read({path("month")});
  ASSERT_FALSE(error) << format_report(*error);
  ASSERT_EQ(run.store->sounding_count[2], 2);
  EXPECT_EQ(run.store->sounding_time[2][1], 50000);
  EXPECT_EQ(run.store->sounding_time[2][2], 90000);
  EXPECT_FLOAT_EQ(run.record->constants[3], 40.5F);  // group 1 of the last record read
}

TEST_F(ManyFiles, ARecordSpreadOverTwoFilesDoesNotJoin) {
  // The record's index ends a.sao, the rest of it begins b.sao: b.sao's first line is read as
  // an index, whose fourth column holds a point.
  const std::string record = old_record({.doy = 33});
  const std::size_t index_end = record.find("\r\n", record.find("\r\n") + 2) + 2;
  dir.write("month/a.sao", old_record({.doy = 33, .hh = 4}) + record.substr(0, index_end));
  dir.write("month/b.sao", record.substr(index_end));
  read({path("month")});
  ASSERT_TRUE(error);
  EXPECT_EQ(error->number, 6101);
  EXPECT_EQ(error->file, path("month/b.sao"));
  EXPECT_EQ(error->location, path("month/b.sao") + " line 1 column 4");
  EXPECT_EQ(run.store->sounding_count[2], 1);  // a.sao's whole record was read
}

TEST_F(ManyFiles, ErrorsNameTheFileLineAndColumnWhereTheFaultLies) {
  dir.write("month/1.sao", records({{.doy = 33}, {.doy = 34}}));
  std::string bad = old_record({.doy = 35});
  bad.replace(bad.find("  5.300"), 7, "  5.3x0");  // group 4: line 5 of the second record
  dir.write("month/2.sao.gz", testing::gzip_bytes(old_record({.doy = 35}) + bad));
  read({path("month")});
  ASSERT_TRUE(error);
  EXPECT_EQ(format_report(*error), "\r\nsaotables(" + path("month/2.sao.gz") +
                                       " line 12 column 1) : run-time error F6103: READ(" +
                                       path("month/2.sao.gz") + ")\r\n- invalid REAL\r\n");
}

TEST_F(ManyFiles, StandardInputAmongTheFiles) {
  dir.write("a.sao", old_record({.doy = 33, .hh = 1}));
  dir.write("b.sao", old_record({.doy = 33, .hh = 3}));
  const int saved = ::dup(0);
  const int fd = ::open(path("b.sao").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ::dup2(fd, 0);
  ::close(fd);
  read({path("a.sao"), "-", path("a.sao")});
  ::dup2(saved, 0);
  ::close(saved);
  ASSERT_FALSE(error) << format_report(*error);
  ASSERT_EQ(run.store->sounding_count[2], 3);
  EXPECT_EQ(run.store->sounding_time[2][2], 30000);
}

TEST_F(ManyFiles, TheOutputFileAmongTheInputsIsRefusedBeforeItIsRead) {
  dir.write("month/a.sao", old_record({.doy = 33}));
  dir.write("month/z.sao", "old tables\r\n");
  read({path("month")}, path("month/z.sao"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->number, 6413);
  EXPECT_EQ(error->operation, "OPEN");
  EXPECT_EQ(error->file, path("month/z.sao"));
  EXPECT_EQ(dir.read("month/z.sao"), "old tables\r\n");
}

// ---- many files opened ahead of the reading ----

// Pools of the threads that open the files ahead, with one thread or two: one file of four
// bytes (every file is read by the reader from its open descriptor), two small ones (most are)
// with one file open at a time, a few that hold the small files, and the run's own.
const std::vector<ReadAheadPool> kPools{
    {1, 4, 32, 1},   {1, 4, 32, 2},   {2, 64, 1, 1},  {2, 64, 1, 2},
    {3, 4096, 2, 1}, {3, 4096, 2, 2}, {.threads = 1}, {.threads = 2}};

std::string pool_name(const ReadAheadPool& pool) {
  return "pool of " + std::to_string(pool.files) + " files, " + std::to_string(pool.bytes) +
         " bytes, " + std::to_string(pool.open_files) + " open, " +
         std::to_string(pool.threads) + " threads";
}

// Number of the process's open file descriptors.
std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// month/f000.sao ... one sounding each, day 1 + k / 12 of February at hour k % 12.
struct ManySmallFiles : ManyFiles {
  static constexpr int kFiles = 300;
  std::string file(int k) const { return path("month/" + name(k)); }
  static std::string name(int k) {
    std::string digits = std::to_string(k);
    return "f" + std::string(3 - digits.size(), '0') + digits + ".sao";
  }
  static Sounding sounding(int k) { return {.doy = 32 + k / 12, .hh = k % 12}; }
  void write_files() {
    for (int k = 0; k < kFiles; ++k) dir.write("month/" + name(k), old_record(sounding(k)));
  }
  int soundings() const {
    int count = 0;
    for (int day = 1; day <= 31; ++day) count += run.store->sounding_count[day];
    return count;
  }
};

TEST_F(ManySmallFiles, EveryPoolGivesTheSameMonthInTheOrderOfTheFiles) {
  write_files();
  dir.write("month/" + name(100), "");                                          // empty
  dir.write("month/" + name(150), testing::gzip_bytes(old_record(sounding(150))));
  dir.write("month/" + name(200), records({sounding(200), {.doy = 48, .hh = 20}}));
  std::vector<std::vector<int>> expected(32);  // the times of each day, in filing order
  for (int k = 0; k < kFiles; ++k) {
    if (k != 100) expected[1 + k / 12].push_back(sounding(k).hh * 10000);
    if (k == 200) expected[17].push_back(200000);
  }
  for (const ReadAheadPool& pool : kPools) {
    SCOPED_TRACE(pool_name(pool));
    initialise(*run.store);
    read({path("month")}, "", pool);
    ASSERT_FALSE(error) << format_report(*error);
    for (int day = 1; day <= 31; ++day) {
      std::vector<int> times;
      for (int n = 1; n <= run.store->sounding_count[day]; ++n) {
        times.push_back(run.store->sounding_time[day][n]);
      }
      EXPECT_EQ(times, expected[day]) << "day " << day;
    }
  }
}

TEST_F(ManySmallFiles, ALaterFileThatCannotBeReadIsReportedWhenTheReadingReachesIt) {
  // The thread opens the files long before the reading comes to them; what goes wrong with
  // file 200 is reported, as the first error, only once the 200 files before it are read.
  struct Case {
    const char* what;
    std::function<void(ManySmallFiles&)> spoil;
    int number;
  };
  const std::vector<Case> cases{
      {"removed", [](ManySmallFiles& t) { std::filesystem::remove(t.file(200)); }, 6416},
      {"a directory now",
       [](ManySmallFiles& t) {
         std::filesystem::remove(t.file(200));
         std::filesystem::create_directory(t.file(200));
       },
       6415},
  };
  for (const Case& c : cases) {
    for (const ReadAheadPool& pool : kPools) {
      SCOPED_TRACE(std::string(c.what) + ", " + pool_name(pool));
      write_files();
      std::filesystem::remove_all(file(200));
      dir.write("month/" + name(200), old_record(sounding(200)));
      initialise(*run.store);
      read({path("month")}, "", pool, [&] {
        c.spoil(*this);
        std::filesystem::remove(file(230));  // a later fault: never reached
      });
      ASSERT_TRUE(error);
      EXPECT_EQ(error->number, c.number);
      EXPECT_EQ(error->operation, "OPEN");
      EXPECT_EQ(error->file, file(200));
      EXPECT_EQ(error->location, file(200));
      EXPECT_EQ(soundings(), 200);
      dir.write("month/" + name(230), old_record(sounding(230)));
    }
  }
}

TEST_F(ManySmallFiles, TheOutputFileLaterAmongTheInputsIsRefusedWhenReached) {
  write_files();
  for (const ReadAheadPool& pool : kPools) {
    SCOPED_TRACE(pool_name(pool));
    dir.write("month/" + name(200), "old tables\r\n");
    initialise(*run.store);
    read({path("month")}, file(200), pool);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 6413);
    EXPECT_EQ(error->file, file(200));
    EXPECT_EQ(soundings(), 200);
    EXPECT_EQ(dir.read("month/" + name(200)), "old tables\r\n");
  }
}

TEST_F(ManySmallFiles, AnEarlyErrorWhileTheThreadIsAheadLeavesNoFileOpen) {
  // The thread has files open and read ahead when the reading stops at file 1: it is stopped
  // and waited for, and every descriptor it opened is closed.
  write_files();
  std::string bad = old_record(sounding(1));
  bad.replace(bad.find("  5.300"), 7, "  5.3x0");
  dir.write("month/" + name(1), bad);
  const std::size_t before = open_descriptors();
  for (const ReadAheadPool& pool : kPools) {
    SCOPED_TRACE(pool_name(pool));
    initialise(*run.store);
    read({path("month")}, "", pool);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, 6103);
    EXPECT_EQ(error->file, file(1));
    EXPECT_EQ(open_descriptors(), before);
  }
  // And a run read to its end leaves none open either.
  dir.write("month/" + name(1), old_record(sounding(1)));
  for (const ReadAheadPool& pool : kPools) {
    SCOPED_TRACE(pool_name(pool));
    initialise(*run.store);
    read({path("month")}, "", pool);
    ASSERT_FALSE(error) << format_report(*error);
    EXPECT_EQ(soundings(), kFiles);
    EXPECT_EQ(open_descriptors(), before);
  }
}

}  // namespace
}  // namespace saotables
