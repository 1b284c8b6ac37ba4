// The reading of a month from many files: the files in turn as one month, their faults
// reported where the reading reaches them, with and without threads opening them ahead.
#include "reading/month_reading.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/month_store.hpp"
#include "input/month_inputs.hpp"
#include "month/sounding_filing.hpp"
#include "reading/read_ahead_pool.hpp"
#include "support/gzip_bytes.hpp"
#include "support/run_error_of.hpp"
#include "support/sounding_records.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::old_record;
using testing::records;
using testing::Sounding;

struct LoopRun {
  std::unique_ptr<MonthStore> store = std::make_unique<MonthStore>();
  std::unique_ptr<SaoRecord> record = std::make_unique<SaoRecord>();
  std::vector<SoundingFiling> filings;  // what became of each sounding, in turn
};

constexpr SoundingFiling kOtherMonth{FilingOutcome::another_month};

// ---- a month from many files ----

// A folder "month" of files written by the test, read as one run with read_month_records.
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
  // An output named is an existing file that the inputs must not be.
  void read(const std::vector<std::string>& names, const std::string& output_name = "",
            ReadAheadLimits pool = {}, const std::function<void()>& meanwhile = {}) {
    error = testing::run_error_of([&] {
      MonthInputs inputs = open_month_inputs(names, InputDash::standard_input);
      GuardedOutput guard;
      if (!output_name.empty()) guard_file(guard, output_name);
      if (meanwhile) meanwhile();
      read_month_records(
          inputs, guard, *run.record,
          [&](const SaoRecord& record) {
            run.filings.push_back(file_sounding(record, *run.store));
          },
          pool);
    });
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
  const std::vector<SoundingFiling> expected{
      {FilingOutcome::filed, 1}, kOtherMonth, {FilingOutcome::filed, 1},
      {FilingOutcome::filed, 2}, kOtherMonth};
  EXPECT_TRUE(run.filings == expected);
}

TEST_F(ManyFiles, AFullDayCountsItsSoundingsAcrossFiles) {
  std::string first;
  for (int i = 0; i < 1439; ++i) first += old_record({.doy = 33, .hh = i / 55 % 23, .mm = i % 55});
  dir.write("month/1.sao", first);
  dir.write("month/2.sao", records({{.doy = 33, .hh = 23}, {.doy = 33, .hh = 23, .mm = 1}}));
  read({path("month")});
  ASSERT_FALSE(error) << format_report(*error);
  EXPECT_EQ(run.store->sounding_count[2], 1440);
  // The 1441st sounding of day 2 is the one lost.
  ASSERT_EQ(run.filings.size(), 1441U);
  EXPECT_TRUE(run.filings.back() == (SoundingFiling{FilingOutcome::crowded_day, 2}));
  EXPECT_EQ(std::count(run.filings.begin(), run.filings.end(), run.filings.back()), 1);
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
const std::vector<ReadAheadLimits> kPools{
    {1, 4, 32, 1},   {1, 4, 32, 2},   {2, 64, 1, 1},  {2, 64, 1, 2},
    {3, 4096, 2, 1}, {3, 4096, 2, 2}, {.threads = 1}, {.threads = 2}};

std::string pool_name(const ReadAheadLimits& pool) {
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
  for (const ReadAheadLimits& pool : kPools) {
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
    for (const ReadAheadLimits& pool : kPools) {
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
  for (const ReadAheadLimits& pool : kPools) {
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
  for (const ReadAheadLimits& pool : kPools) {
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
  for (const ReadAheadLimits& pool : kPools) {
    SCOPED_TRACE(pool_name(pool));
    initialise(*run.store);
    read({path("month")}, "", pool);
    ASSERT_FALSE(error) << format_report(*error);
    EXPECT_EQ(soundings(), kFiles);
    EXPECT_EQ(open_descriptors(), before);
  }
}

// ---- inputs left out ----

struct LeftOut {
  std::size_t input;
  int number;
  std::string location;
};

TEST_F(ManySmallFiles, WithInputsLeftOutTheReadingGoesOnWithTheNextInput) {
  // Each kind of damage at its own file: the file is handed back with its report, the records
  // before the failure count, and the reading goes on; a cut file is named with the line where
  // its last record begins. The first input itself may be the one that fails.
  write_files();
  const std::string good = old_record(sounding(40));
  std::string garbage = old_record(sounding(20)) + "garbage\r\n";
  dir.write("month/" + name(0), "\x89PNG\r\n\x1a\n");
  dir.write("month/" + name(20), garbage);  // its first record counts
  dir.write("month/" + name(40), good.substr(0, good.size() / 2));
  dir.write("month/" + name(60), std::string(600, '\0'));
  dir.write("month/" + name(80), "<!DOCTYPE html>\n<html></html>\n");
  dir.write("month/" + name(100), testing::gzip_bytes(old_record(sounding(100))).substr(0, 30));
  dir.write("month/" + name(120), "<?xml version=\"1.0\"?>\n<SAORecordList><SAO");  // cut
  dir.write("month/" + name(140), "<?xml version=\"1.0\"?>\n<SAORecordList><a></b>");
  const long garbage_line = std::count(garbage.begin(), garbage.end(), '\n');
  const std::vector<LeftOut> expected{
      {0, 6540, file(0) + " line 1"},
      {20, 6101, file(20) + " line " + std::to_string(garbage_line) + " column 1"},
      {60, 6540, file(60) + " line 1"},
      {80, 6540, file(80) + " line 1"},
      {100, 6521, ""},
      {140, 0, ""},
  };
  for (const ReadAheadLimits& pool : kPools) {
    SCOPED_TRACE(pool_name(pool));
    initialise(*run.store);
    std::vector<LeftOut> left_out;
    std::vector<std::pair<std::size_t, long>> cut;
    InputHandling handling;
    handling.foreign = ForeignFiles::refused;
    handling.left_out = [&](std::size_t input, const RunError& failure) {
      left_out.push_back({input, failure.number, failure.location});
    };
    handling.cut = [&](std::size_t input, long line) { cut.emplace_back(input, line); };
    error = testing::run_error_of([&] {
      MonthInputs inputs = open_month_inputs({path("month")}, InputDash::standard_input, false,
                                             FirstOpening::left_to_reading);
      read_month_records(
          inputs, GuardedOutput{}, *run.record,
          [&](const SaoRecord& record) {
            run.filings.push_back(file_sounding(record, *run.store));
          },
          pool, handling);
    });
    ASSERT_FALSE(error) << format_report(*error);
    ASSERT_EQ(left_out.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(left_out[i].input, expected[i].input);
      if (expected[i].number != 0) {
        EXPECT_EQ(left_out[i].number, expected[i].number);
      }
      if (!expected[i].location.empty()) {
        EXPECT_EQ(left_out[i].location, expected[i].location);
      }
    }
    EXPECT_EQ(left_out[5].number, kErrorXmlNotWellFormed);
    EXPECT_EQ(cut, (std::vector<std::pair<std::size_t, long>>{{40, 1}, {120, 2}}));
    EXPECT_EQ(soundings(), kFiles - 7);  // file 20's first record counts
  }
}

TEST_F(ManySmallFiles, TheOutputAmongTheInputsEndsTheReadingEvenWhereInputsAreLeftOut) {
  write_files();
  dir.write("month/" + name(200), "old tables\r\n");
  std::size_t left_out = 0;
  InputHandling handling;
  handling.left_out = [&](std::size_t, const RunError&) { ++left_out; };
  for (const ReadAheadLimits& pool : kPools) {
    SCOPED_TRACE(pool_name(pool));
    initialise(*run.store);
    error = testing::run_error_of([&] {
      MonthInputs inputs = open_month_inputs({path("month")}, InputDash::standard_input);
      GuardedOutput guard;
      guard_file(guard, file(200));
      read_month_records(
          inputs, guard, *run.record,
          [&](const SaoRecord& record) { file_sounding(record, *run.store); }, pool, handling);
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, kErrorFileAlreadyOpen);
    EXPECT_EQ(soundings(), 200);
  }
  EXPECT_EQ(left_out, 0U);
}

TEST_F(ManySmallFiles, AnErrorOfTheCallbackEndsTheReadingEvenWhereInputsAreLeftOut) {
  write_files();
  std::size_t left_out = 0;
  InputHandling handling;
  handling.left_out = [&](std::size_t, const RunError&) { ++left_out; };
  int taken = 0;
  error = testing::run_error_of([&] {
    MonthInputs inputs = open_month_inputs({path("month")}, InputDash::standard_input);
    read_month_records(
        inputs, GuardedOutput{}, *run.record,
        [&](const SaoRecord&) {
          if (++taken == 50) throw make_error(kErrorWrite, "WRITE", "out.txt", "out.txt");
        },
        {}, handling);
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->number, kErrorWrite);
  EXPECT_EQ(taken, 50);
  EXPECT_EQ(left_out, 0U);
}

}  // namespace
}  // namespace saotables
