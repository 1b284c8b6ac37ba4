// The filing of an archive: each sounding into the month it counts for, whatever the order,
// and a month chosen alone filed exactly as it is among all the others.
#include "month/archive_filing.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sao/sao_reader.hpp"
#include "support/sounding_records.hpp"

namespace saotables {
namespace {

using testing::records;

// 2005: 31 March is day 90, 10 April day 100, 30 April day 120, 5 May day 125, 31 December
// day 365. Out of time order in April and across the year's end.
const std::string kStream = records({
    {.doy = 90, .hh = 23, .mm = 57},  // 1 April at 00 UT; March's last day passed
    {.doy = 100, .fof2 = 6.1},
    {.doy = 400},                     // no usable time stamp
    {.doy = 125, .hh = 3},
    {.doy = 120, .hh = 23, .mm = 56},  // 1 May; April's last day passed
    {.doy = 105, .hh = 8},             // April again, after May
    {.doy = 365, .hh = 23, .mm = 58},  // 1 January 2006
});

struct FiledMonths {
  std::map<std::string, std::unique_ptr<MonthStore>> stores;  // every month, at the end
  std::vector<std::string> handed;                           // as they left the open ones
  std::uint64_t other_months = 0;
  std::uint64_t unusable_stamps = 0;
};

FiledMonths file_stream(YearMonth chosen, std::size_t open_limit) {
  ArchiveFiling filing;
  filing.chosen = chosen;
  filing.shelf.open_limit = open_limit;
  FiledMonths months;
  const MonthLeaving leaving = [&months](ShelfMonth& month) {
    months.handed.push_back(year_month_text(month.month));
  };
  auto record = std::make_unique<SaoRecord>();
  InputSource input = make_memory_source(kStream, "ARCHIVE.SAO");
  while (read_sao_record(input, *record, KeptValues::used_groups) == ReadResult::complete) {
    file_archive_record(filing, *record, 0, leaving);
  }
  hand_on_changed_months(filing.shelf, leaving);
  visit_every_month(filing.shelf, [&months](ShelfMonth& month) {
    months.stores[year_month_text(month.month)] = std::make_unique<MonthStore>(*month.store);
  });
  months.other_months = filing.other_months;
  months.unusable_stamps = filing.unusable_stamps;
  return months;
}

int filed(const MonthStore& store) {
  int count = 0;
  for (int day = 1; day <= kDays; ++day) count += store.sounding_count[day];
  return count;
}

TEST(ArchiveFiling, EverySoundingGoesToTheMonthItCountsFor) {
  const FiledMonths months = file_stream({}, 2);
  ASSERT_EQ(months.stores.size(), 5U);
  const MonthStore& april = *months.stores.at("2005-04");
  EXPECT_EQ(filed(april), 3);
  EXPECT_EQ(april.sounding_count[1], 1);
  EXPECT_EQ(april.sounding_count[10], 1);
  EXPECT_EQ(april.sounding_count[15], 1);
  EXPECT_EQ(april.values[1][10][1], 61);
  EXPECT_EQ(april.past_last_day_count, 1);
  EXPECT_EQ(april.days_in_month, 30);
  EXPECT_EQ(april.mixed_month_count, 0);
  EXPECT_EQ(april.unusable_stamp_count, 0);
  const MonthStore& may = *months.stores.at("2005-05");
  EXPECT_EQ(filed(may), 2);
  EXPECT_EQ(may.sounding_count[1], 1);
  EXPECT_EQ(may.sounding_time[1][1], 235600);
  // The months whose last day was passed, with no sounding of their own.
  EXPECT_EQ(filed(*months.stores.at("2005-03")), 0);
  EXPECT_EQ(months.stores.at("2005-03")->past_last_day_count, 1);
  EXPECT_EQ(months.stores.at("2005-12")->past_last_day_count, 1);
  const MonthStore& january = *months.stores.at("2006-01");
  EXPECT_EQ(january.run_year, 2006);
  EXPECT_EQ(january.run_month, 1);
  EXPECT_EQ(january.sounding_count[1], 1);
  EXPECT_EQ(months.unusable_stamps, 1U);
  EXPECT_EQ(months.other_months, 0U);
  // March is handed on when May comes, April and May when December comes, the rest at the
  // end: each once, with all its soundings, April's out-of-order one too.
  EXPECT_EQ(months.handed,
            (std::vector<std::string>{"2005-03", "2005-04", "2005-05", "2005-12", "2006-01"}));
}

TEST(ArchiveFiling, AChosenMonthIsFiledAsAmongAllTheOthers) {
  const FiledMonths all = file_stream({}, 2);
  for (const auto& [name, store] : all.stores) {
    const YearMonth month{store->run_year, store->run_month};
    for (const std::size_t open_limit : {1, 3}) {
      const FiledMonths alone = file_stream(month, open_limit);
      ASSERT_EQ(alone.stores.size(), 1U) << name;
      const MonthStore& got = *alone.stores.begin()->second;
      EXPECT_EQ(got.sounding_count, store->sounding_count) << name;
      EXPECT_TRUE(got.sounding_time == store->sounding_time) << name;
      EXPECT_TRUE(got.values == store->values) << name;
      EXPECT_TRUE(got.letters == store->letters) << name;
      EXPECT_EQ(got.past_last_day_count, store->past_last_day_count) << name;
      EXPECT_EQ(got.days_in_month, store->days_in_month) << name;
      EXPECT_EQ(alone.other_months, 6U - static_cast<unsigned>(filed(got))) << name;
    }
  }
}

TEST(ArchiveFiling, FromTwentyFiveToMidnightOnTheLastDayOfTheLastYearOpensNoYearAfterIt) {
  // 31 December 9999 is day 365; a sounding from 23:55 on counts as past December's last day.
  for (const YearMonth chosen : {YearMonth{}, YearMonth{9999, 12}, YearMonth{2005, 4}}) {
    ArchiveFiling filing;
    filing.chosen = chosen;
    std::vector<std::string> months;
    auto record = std::make_unique<SaoRecord>();
    std::vector<FilingOutcome> outcomes;
    for (const SoundingStamp& stamp : {SoundingStamp{9999, 365, 23, 57, 0},
                                       SoundingStamp{9999, 365, 12, 0, 0}}) {
      record->stated_stamp = stamp;
      outcomes.push_back(file_archive_record(filing, *record, 0, [](ShelfMonth&) {}).filing.outcome);
    }
    visit_every_month(filing.shelf, [&](ShelfMonth& month) {
      months.push_back(year_month_text(month.month));
      EXPECT_EQ(month.store->past_last_day_count, 1);
      EXPECT_EQ(month.store->sounding_count[31], 1);
    });
    if (chosen.year == 2005) {
      EXPECT_TRUE(months.empty()) << "nothing of 9999 is opened";
      EXPECT_EQ(filing.other_months, 2U);
      continue;
    }
    EXPECT_EQ(months, std::vector<std::string>{"9999-12"});
    EXPECT_EQ(outcomes, (std::vector<FilingOutcome>{FilingOutcome::past_last_day,
                                                    FilingOutcome::filed}));
    EXPECT_EQ(filing.other_months, 0U);
  }
}


// The pages the process holds in memory, in bytes.
long resident_bytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  long pages = 0;
  long resident = -1;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
  std::fclose(statm);
  return resident < 0 ? -1 : resident * ::sysconf(_SC_PAGESIZE);
}

// What the filing notes of a month besides its store (its stations, its place among the months
// put aside, the names its records give) takes a few bytes, whatever the number of months:
// 1,200 months of one sounding each, named, one after another. Found with 100,000 such months,
// where these notes took some 250 bytes a month in maps, and in vectors grown by doubling.
TEST(ArchiveFiling, TheNotesOfEachMonthTakeAFewBytes) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine: memory tells nothing";
#endif
  constexpr int kMonths = 1200;  // 1970-01 to 2069-12, as two-digit years go
  constexpr int kWindow = 200;   // months between two looks at the memory
  constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  std::string stream;
  for (int i = 0; i < kMonths; ++i) {
    const int year = 1970 + i / 12;
    const int month = i % 12;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    stream += testing::old_record({.yy = year % 100,
                                   .doy = kBefore[month] + 15 + (leap && month >= 2 ? 1 : 0),
                                   .system = "DPS4D /BC840, NAME Boulder"});
  }
  ArchiveFiling filing;
  const MonthLeaving leaving = [](ShelfMonth&) {};
  auto record = std::make_unique<SaoRecord>();
  InputSource input = make_memory_source(stream, "ARCHIVE.SAO");
  std::vector<long> looks;
  for (int i = 0; i < kMonths; ++i) {
    ASSERT_EQ(read_sao_record(input, *record, KeptValues::used_groups), ReadResult::complete);
    const ArchiveOutcome outcome = file_archive_record(filing, *record, 0, leaving);
    ASSERT_EQ(outcome.filing.outcome, FilingOutcome::filed) << i;
    if ((i + 1) % kWindow == 0) looks.push_back(resident_bytes());
  }
  ASSERT_GE(filing.shelf.aside.size(), std::size_t{kMonths - 3});  // all but those open
  ASSERT_TRUE(month_names(filing, StationCode{}, {2069, 12}).has_value());
  // The growth of each window after the first, the middle one: what the notes take, some 60
  // bytes a month, in pages of 4 KiB, whatever once-only growth falls in one window.
  std::vector<long> growths;
  for (std::size_t i = 1; i < looks.size(); ++i) {
    ASSERT_GT(looks[i - 1], 0);
    growths.push_back(looks[i] - looks[i - 1]);
  }
  std::vector<long> sorted = growths;
  std::sort(sorted.begin(), sorted.end());
  const long per_month = sorted[sorted.size() / 2] / kWindow;
  std::string shown;
  for (const long growth : growths) shown += " " + std::to_string(growth);
  EXPECT_LT(per_month, 150) << "bytes each " << kWindow << " months:" << shown;
}
}  // namespace
}  // namespace saotables

namespace saotables {
namespace {

// Each file's records filed in turn; every month's store at the end, by station and month.
struct StationMonths {
  std::map<std::string, std::unique_ptr<MonthStore>> stores;  // "CODE YYYY-MM"
  std::map<std::string, std::string> names;
  std::uint64_t other_stations = 0;
  std::vector<std::string> joined;  // "CODE YYYY-MM" of each month its uncoded soundings joined
};

StationMonths file_files(const std::vector<std::string>& files,
                         const std::vector<StationCode>& chosen = {}) {
  ArchiveFiling filing;
  filing.by_station = true;
  filing.stations.chosen = chosen;
  filing.shelf.open_limit = 2;
  const MonthLeaving leaving = [](ShelfMonth&) {};
  auto record = std::make_unique<SaoRecord>();
  for (std::size_t file = 0; file < files.size(); ++file) {
    InputSource input = make_memory_source(files[file], "ARCHIVE.SAO");
    while (read_sao_record(input, *record, KeptValues::used_groups) == ReadResult::complete) {
      file_archive_record(filing, *record, file, leaving);
    }
  }
  StationMonths months;
  settle_uncoded_months(filing, leaving, [&months](YearMonth month, const StationCode& station) {
    months.joined.push_back(station_code_text(station) + " " + year_month_text(month));
  });
  visit_every_month(filing.shelf, [&](ShelfMonth& month) {
    const std::string key = station_code_text(month.station) + " " + year_month_text(month.month);
    months.stores[key] = std::make_unique<MonthStore>(*month.store);
    const std::optional<DataNames> names = month_names(filing, month.station, month.month);
    months.names[key] = names ? names->station : "";
  });
  months.other_stations = filing.other_stations;
  return months;
}

std::vector<std::string> keys(const StationMonths& months) {
  std::vector<std::string> got;
  for (const auto& [key, store] : months.stores) got.push_back(key);
  return got;
}

constexpr const char* kJicamarca = "DPS-4 012/JI91J, NAME Jicamarca";
constexpr const char* kGrahamstown = "DPS-4D 933/GR13L, NAME Grahamstown";

TEST(ArchiveFilingByStation, TwoStationsOfOneMonthNeverShareAStore) {
  // February 2005 (days 32 to 59) at both stations, March at Jicamarca only.
  const StationMonths months = file_files({
      records({{.doy = 33, .fof2 = 5.0, .system = kJicamarca}, {.doy = 34, .fof2 = 5.1},
               {.doy = 70, .fof2 = 5.2}}),
      records({{.doy = 33, .fof2 = 9.0, .system = kGrahamstown}, {.doy = 35, .fof2 = 9.1}}),
  });
  EXPECT_EQ(keys(months), (std::vector<std::string>{"GR13L 2005-02", "JI91J 2005-02",
                                                    "JI91J 2005-03"}));
  const MonthStore& ji = *months.stores.at("JI91J 2005-02");
  const MonthStore& gr = *months.stores.at("GR13L 2005-02");
  EXPECT_EQ(filed(ji), 2);
  EXPECT_EQ(ji.values[1][2][1], 50);
  EXPECT_EQ(ji.values[1][3][1], 51);
  EXPECT_EQ(filed(gr), 2);
  EXPECT_EQ(gr.values[1][2][1], 90);
  EXPECT_EQ(gr.values[1][4][1], 91);
  EXPECT_EQ(months.names.at("GR13L 2005-02"), "Grahamstown (GR13L)");
  EXPECT_EQ(months.names.at("JI91J 2005-02"), "Jicamarca (JI91J)");
  EXPECT_EQ(months.names.at("JI91J 2005-03"), "");  // March's records name nothing
}

TEST(ArchiveFilingByStation, UncodedFilesJoinTheOneStationOfTheirMonth) {
  const std::string coded = records({{.doy = 33, .hh = 1, .system = kJicamarca}, {.doy = 70}});
  const std::string uncoded_feb = records({{.doy = 33, .hh = 0}, {.doy = 40}});
  const std::string uncoded_apr = records({{.doy = 100}});
  const StationMonths months = file_files({coded, uncoded_feb, uncoded_apr});
  EXPECT_EQ(keys(months), (std::vector<std::string>{"JI91J 2005-02", "JI91J 2005-03",
                                                    "NOCODE 2005-04"}));
  const MonthStore& feb = *months.stores.at("JI91J 2005-02");
  EXPECT_EQ(filed(feb), 3);
  EXPECT_EQ(feb.sounding_count[2], 2);
  EXPECT_EQ(feb.sounding_time[2][1], 0);  // in time order: the uncoded 00 UT first
  EXPECT_EQ(feb.sounding_time[2][2], 10000);
  EXPECT_EQ(months.joined, std::vector<std::string>{"JI91J 2005-02"});
  // A month of two coded stations keeps its uncoded soundings apart.
  const StationMonths two = file_files(
      {coded, records({{.doy = 40, .system = kGrahamstown}}), uncoded_feb});
  EXPECT_EQ(keys(two), (std::vector<std::string>{"GR13L 2005-02", "JI91J 2005-02",
                                                 "JI91J 2005-03", "NOCODE 2005-02"}));
  EXPECT_EQ(filed(*two.stores.at("NOCODE 2005-02")), 2);
  EXPECT_TRUE(two.joined.empty());
}

TEST(ArchiveFilingByStation, StationsLeftOutAreCountedAndTakeTheirUncodedSoundings) {
  const std::string coded = records({{.doy = 33, .system = kJicamarca}, {.doy = 34}});
  const std::string other = records({{.doy = 70, .system = kGrahamstown}, {.doy = 71}});
  const std::string uncoded = records({{.doy = 72}});  // March: Grahamstown's
  const StationMonths months =
      file_files({coded, other, uncoded}, {*station_code("ji91j")});
  EXPECT_EQ(keys(months), (std::vector<std::string>{"JI91J 2005-02"}));
  EXPECT_EQ(months.other_stations, 3U);
  EXPECT_TRUE(months.joined.empty());  // left out with Grahamstown, joined to none
}

}  // namespace
}  // namespace saotables
