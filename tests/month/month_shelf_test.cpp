// The months of an archive run: a few open, the others put aside and taken back whole, each
// handed on when it leaves the open ones having changed, oldest first at the end.
#include "month/month_shelf.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/run_error.hpp"
#include "month/sounding_filing.hpp"

namespace saotables {
namespace {

// Files `count` soundings of made-up values into the month's store, as the filing would.
void fill(ShelfMonth& month, int count, int seed) {
  MonthStore& store = *month.store;
  store.days_in_month = 30;
  for (int i = 0; i < count; ++i) {
    const int day = 1 + (i * 7 + seed) % 30;
    const int n = ++store.sounding_count[day];
    store.sounding_time[day][n] = (i % 24) * 10000 + (seed % 60) * 100;
    for (int k = 1; k <= kCharacteristics; ++k) {
      store.values[k][day][n] = static_cast<std::int16_t>((i * k + seed) % 900);
      store.letters[k][day][n] = (i + k) % 3 == 0 ? ' ' : 'A' + static_cast<char>(k);
    }
  }
  store.lost_count[3] += seed;
  store.past_last_day_count += 1;
  month.latitude = 69.6F + static_cast<float>(seed);
  month.longitude = 19.2F;
  month.changed = true;
}

void expect_same(const ShelfMonth& got, const ShelfMonth& expected) {
  const MonthStore& a = *got.store;
  const MonthStore& b = *expected.store;
  EXPECT_EQ(got.month, expected.month);
  EXPECT_EQ(a.run_month, b.run_month);
  EXPECT_EQ(a.run_year, b.run_year);
  EXPECT_EQ(a.days_in_month, b.days_in_month);
  EXPECT_EQ(a.sounding_count, b.sounding_count);
  EXPECT_EQ(a.lost_count, b.lost_count);
  EXPECT_EQ(a.past_last_day_count, b.past_last_day_count);
  EXPECT_EQ(a.mixed_month_count, b.mixed_month_count);
  EXPECT_EQ(a.unusable_stamp_count, b.unusable_stamp_count);
  EXPECT_TRUE(a.sounding_time == b.sounding_time);
  EXPECT_TRUE(a.values == b.values);
  EXPECT_TRUE(a.letters == b.letters);
  const auto same = [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  EXPECT_TRUE(same(got.latitude, expected.latitude)) << got.latitude;
  EXPECT_TRUE(same(got.longitude, expected.longitude)) << got.longitude;
}

// The same month filled the same way in a store of its own, to compare with.
ShelfMonth expected_month(YearMonth month, const std::vector<std::pair<int, int>>& fills) {
  ShelfMonth expected;
  expected.month = month;
  expected.store = std::make_unique<MonthStore>();
  initialise(*expected.store);
  expected.store->run_month = month.month;
  expected.store->run_year = month.year;
  for (const auto& [count, seed] : fills) fill(expected, count, seed);
  return expected;
}

TEST(MonthShelf, MonthsLeaveWhenRoomIsNeededAndComeBackWhole) {
  MonthShelf shelf;
  shelf.open_limit = 2;
  std::vector<std::string> handed;
  const MonthLeaving leaving = [&handed](ShelfMonth& month) {
    handed.push_back(year_month_text(month.month));
  };
  const YearMonth december{2020, 12};
  const YearMonth january{2021, 1};
  const YearMonth february{2021, 2};
  fill(shelf_month(shelf, december, leaving), 500, 1);
  fill(shelf_month(shelf, january, leaving), 800, 2);
  EXPECT_TRUE(handed.empty());
  fill(shelf_month(shelf, february, leaving), 300, 3);  // two after December: it is left
  EXPECT_EQ(handed, std::vector<std::string>{"2020-12"});
  EXPECT_EQ(shelf.open.size(), 2U);  // and it made room: the oldest use

  // December again, out of time order: January (used before February) leaves the open ones,
  // put aside but not handed on (it may come again); December comes back as it left and takes
  // more soundings.
  ShelfMonth& again = shelf_month(shelf, december, leaving);
  expect_same(again, expected_month(december, {{500, 1}}));
  EXPECT_FALSE(again.changed);
  fill(again, 40, 4);
  EXPECT_EQ(handed, std::vector<std::string>{"2020-12"});

  // January comes back changed (February leaves for it); February again leaves December
  // behind, changed since it was handed on: it is handed on again.
  EXPECT_TRUE(shelf_month(shelf, january, leaving).changed);
  shelf_month(shelf, december, leaving);
  std::vector<std::string> expected{"2020-12"};
  EXPECT_EQ(handed, expected);
  shelf_month(shelf, february, leaving);
  expected.push_back("2020-12");
  EXPECT_EQ(handed, expected);

  // At the end every month that changed since it was last handed on: the open ones (February),
  // then those put aside (January); then none, until one changes again.
  hand_on_changed_months(shelf, leaving);
  expected.insert(expected.end(), {"2021-02", "2021-01"});
  EXPECT_EQ(handed, expected);
  hand_on_changed_months(shelf, leaving);
  EXPECT_EQ(handed, expected);
  fill(shelf_month(shelf, february, leaving), 1, 5);
  hand_on_changed_months(shelf, leaving);
  expected.push_back("2021-02");
  EXPECT_EQ(handed, expected);

  // Every month, oldest first, each whole.
  std::vector<std::string> visited;
  visit_every_month(shelf, [&](ShelfMonth& month) {
    visited.push_back(year_month_text(month.month));
    if (month.month == december) expect_same(month, expected_month(december, {{500, 1}, {40, 4}}));
    if (month.month == january) expect_same(month, expected_month(january, {{800, 2}}));
    if (month.month == february) {
      expect_same(month, expected_month(february, {{300, 3}, {1, 5}}));
    }
  });
  EXPECT_EQ(visited, (std::vector<std::string>{"2020-12", "2021-01", "2021-02"}));
}

TEST(MonthShelf, ANewMonthIsEmptyAndKnowsItsMonth) {
  MonthShelf shelf;
  shelf.open_limit = 1;
  const MonthLeaving none = [](ShelfMonth&) {};
  fill(shelf_month(shelf, {2019, 5}, none), 2000, 9);
  ShelfMonth& june = shelf_month(shelf, {2019, 6}, none);  // takes May's store over
  expect_same(june, expected_month({2019, 6}, {}));
  EXPECT_EQ(june.latitude, 0.0F);  // as a run without records shows it
}

// A month put aside and taken back finds the repeats of the soundings it held, and holds their
// values as the records give them where the run keeps those.
TEST(MonthShelf, AMonthTakenBackFindsItsRepeatsAndHoldsWhatItKept) {
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "record values kept" : "record values not kept");
    MonthShelf shelf;
    shelf.open_limit = 1;
    shelf.record_values_kept = kept;
    const MonthLeaving none = [](ShelfMonth&) {};
    auto record = std::make_unique<SaoRecord>();
    record->index[4] = 1;
    record->characteristics[1] = 5.25F;  // foF2
    record->stated_stamp = SoundingStamp{2021, 33, 23, 59, 60};  // 2 February: the 3rd's
    MonthStore& february = *shelf_month(shelf, {2021, 2}, none).store;
    EXPECT_EQ(february.record_values_kept, kept);
    EXPECT_EQ(file_sounding(*record, february, RepeatedStamps::dropped).outcome,
              FilingOutcome::filed);
    // February is put aside; March, in the store it held, files a sounding of its 3rd.
    MonthStore& march = *shelf_month(shelf, {2021, 3}, none).store;
    ASSERT_EQ(shelf.aside.size(), 1U);
    const SoundingStamp february_stamp = *record->stated_stamp;
    record->stated_stamp = SoundingStamp{2021, 62, 1, 0, 0};
    EXPECT_EQ(file_sounding(*record, march).outcome, FilingOutcome::filed);
    record->stated_stamp = february_stamp;
    MonthStore& back = *shelf_month(shelf, {2021, 2}, none).store;
    EXPECT_EQ(back.record_values_kept, kept);
    EXPECT_EQ(file_sounding(*record, back, RepeatedStamps::dropped),
              (SoundingFiling{FilingOutcome::repeated, 3}));
    EXPECT_EQ(back.sounding_count[3], 1);
    if (kept) {
      EXPECT_EQ(back.record_values[3][1][1], 5.25F);
    }
  }
}

// Stations whose files take turns in each day folder (a tree by time, then station): five
// stations over two months on a shelf of three open months. Every station's month leaves the
// open ones at every turn and comes back, yet is handed on once, whole, at the end; the third
// month of a station leaves its first behind, which is handed on then, from the file.
TEST(MonthShelf, StationsTakingTurnsHaveEachMonthHandedOnOnce) {
  MonthShelf shelf;
  shelf.open_limit = 3;
  std::vector<std::string> handed;
  std::map<std::string, ShelfMonth> handed_months;
  const MonthLeaving leaving = [&](ShelfMonth& month) {
    const std::string key =
        station_code_text(month.station) + " " + year_month_text(month.month);
    handed.push_back(key);
    ShelfMonth& copy = handed_months[key];
    copy.month = month.month;
    copy.store = std::make_unique<MonthStore>(*month.store);
    copy.latitude = month.latitude;
    copy.longitude = month.longitude;
  };
  const std::vector<std::string> codes{"AA001", "BB002", "CC003", "DD004", "EE005"};
  std::map<std::string, std::vector<std::pair<int, int>>> fills;
  for (const YearMonth month : {YearMonth{2020, 3}, YearMonth{2020, 4}}) {
    for (int day = 1; day <= 5; ++day) {
      for (std::size_t s = 0; s < codes.size(); ++s) {
        const int seed = month.month * 100 + day * 10 + static_cast<int>(s);
        fill(shelf_month(shelf, month, leaving, *station_code(codes[s])), 12, seed);
        fills[codes[s] + " " + year_month_text(month)].emplace_back(12, seed);
      }
    }
  }
  EXPECT_TRUE(handed.empty());
  shelf_month(shelf, {2020, 5}, leaving, *station_code(codes[1]));
  EXPECT_EQ(handed, std::vector<std::string>{"BB002 2020-03"});
  hand_on_changed_months(shelf, leaving);
  EXPECT_EQ(handed.size(), 10U);  // every station's March and April once
  std::sort(handed.begin(), handed.end());
  EXPECT_EQ(std::unique(handed.begin(), handed.end()), handed.end());
  for (const auto& [key, month] : handed_months) {
    expect_same(month, expected_month(month.month, fills[key]));
  }
  // The shelf still holds every month whole, the open one given up for the end's hand-on too.
  int visited = 0;
  visit_every_month(shelf, [&](ShelfMonth& month) {
    const std::string key =
        station_code_text(month.station) + " " + year_month_text(month.month);
    if (!fills.contains(key)) return;
    expect_same(month, expected_month(month.month, fills[key]));
    ++visited;
  });
  EXPECT_EQ(visited, 10);
}

// Months whose soundings come a day at a time, each month in turn (a day-interleaved year):
// every month leaves the open ones again and again, a little larger each time. The temporary
// file stays within twice the months it holds, and every month comes back whole. Found with a
// one-minute year interleaved by day, which took 392 MB of $TMPDIR for 24 MB of soundings.
TEST(MonthShelf, MonthsPutAsideAgainAndAgainReuseTheirRoom) {
  MonthShelf shelf;
  shelf.open_limit = 3;
  const MonthLeaving none = [](ShelfMonth&) {};
  std::vector<std::vector<std::pair<int, int>>> fills(13);
  for (int day = 1; day <= 30; ++day) {
    for (std::int16_t number = 1; number <= 12; ++number) {
      const int seed = day * 12 + number;
      fill(shelf_month(shelf, {2020, number}, none), 24, seed);
      fills[static_cast<std::size_t>(number)].emplace_back(24, seed);
      std::uint64_t held = 0;
      for (const MonthShelf::Aside& aside : shelf.aside.in_order()) held += aside.size;
      ASSERT_LE(shelf.file_end, 2 * held + 4096) << "day " << day << ", month " << number;
    }
  }
  visit_every_month(shelf, [&](ShelfMonth& month) {
    expect_same(month, expected_month(month.month,
                                      fills[static_cast<std::size_t>(month.month.month)]));
  });
}

// A month that cannot be put aside ends the run with a report naming the temporary folder, so
// that a missing or full $TMPDIR is seen for what it is.
TEST(MonthShelf, AMonthThatCannotBePutAsideIsReportedWithTheTemporaryFolder) {
  const char* before = std::getenv("TMPDIR");
  const std::string kept = before != nullptr ? before : "";
  const std::string missing = "/nonexistent-saotables-folder/tmp";
  ::setenv("TMPDIR", missing.c_str(), 1);
  MonthShelf shelf;
  shelf.open_limit = 1;
  const MonthLeaving none = [](ShelfMonth&) {};
  fill(shelf_month(shelf, {2019, 5}, none), 10, 1);
  RunError error;
  try {
    shelf_month(shelf, {2019, 9}, none);  // May, changed, must make room
  } catch (const RunError& thrown) {
    error = thrown;
  }
  if (before != nullptr) {
    ::setenv("TMPDIR", kept.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  EXPECT_EQ(error.number, kErrorFileNotFound);
  EXPECT_EQ(error.operation, "OPEN");
  EXPECT_EQ(error.file, "months put aside in " + missing);
}

}  // namespace
}  // namespace saotables
