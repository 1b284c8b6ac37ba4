// Everything the run collects about the tabulated month, in fixed-size tables. Days, soundings,
// characteristics and hour columns are numbered from 1, as in the tables' descriptions; index 0
// of each dimension is unused.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>

namespace saotables {

constexpr int kDays = 31;
constexpr int kSoundingsPerDay = 1440;  // one a minute
constexpr int kCharacteristics = 14;
constexpr int kHourColumns = 24;        // columns 1..23 are 01..23 UT, column 24 is 00 UT
constexpr std::int16_t kNoValue = 9999;

template <typename T>
using DayTable = std::array<std::array<T, kSoundingsPerDay + 1>, kDays + 1>;  // [day][n]

using ValueTable = DayTable<std::int16_t>;  // one characteristic's values, table units
using LetterTable = DayTable<char>;         // one characteristic's letters, '/' or ' '
// A sounding's values as its record gives them, in the physical unit, before any conversion to
// table units, by characteristic; kNoRecordValue where the record gives none. Kept by sounding
// (not by characteristic, as the table values are), so that a month of few soundings touches
// few pages of the table.
using RecordValues = std::array<float, kCharacteristics + 1>;
constexpr float kNoRecordValue = std::numeric_limits<float>::quiet_NaN();

// The times filed under a day, a bit for each time a usable time stamp may give (HH 0..23,
// MM 0..59, SS 0..60, the 60th second a leap second's), so that whether a time is among them is
// one look, however crowded the day.
constexpr int kStampSeconds = 24 * 60 * 61;
using FiledTimes = std::array<std::uint64_t, (kStampSeconds + 63) / 64>;

struct MonthStore {
  std::array<std::int16_t, kDays + 1> sounding_count{};  // soundings filed per day
  std::array<std::int32_t, kDays + 1> lost_count{};      // soundings beyond the day's room
  // Soundings read but not filed, besides those beyond a day's room.
  std::int64_t mixed_month_count = 0;     // of another month, or of another year
  std::int64_t unusable_stamp_count = 0;  // time stamp incomplete or damaged
  std::int64_t past_last_day_count = 0;   // from 23:55 on the month's last day: the next month's
  // Soundings whose time stamp repeats one filed for their day: filed all the same, or left out
  // where repeats are dropped.
  std::int64_t repeated_count = 0;
  DayTable<std::int32_t> sounding_time{};                // HHMMSS
  std::array<ValueTable, kCharacteristics + 1> values;   // [k][day][n]
  std::array<LetterTable, kCharacteristics + 1> letters; // [k][day][n]
  std::int16_t days_in_month = 0;
  std::int16_t run_month = 0;
  std::int16_t run_year = 0;
  // Whether record_values are kept: where something reads them (the exports' soundings,
  // Python). Otherwise the filing never touches them, nor their 2.8 MB of memory.
  bool record_values_kept = false;
  // Whether filed_times hold the times of the days' soundings: so from initialise and
  // index_filed_times on, as long as only the filing adds soundings; not where soundings were
  // placed otherwise (a month taken back from where it was put aside, joined, copied).
  bool filed_times_made = false;
  // Last, so that a copy can leave them out (copy_of_store):
  DayTable<RecordValues> record_values;  // [day][n][k], where record_values_kept
  // Of the days that hold a sounding, the times filed (only those days' bits mean anything,
  // so that a month of few days touches few pages), where filed_times_made.
  std::array<FiledTimes, kDays + 1> filed_times;
};

// Sets every member to its state at the start of a run: no soundings, every value 9999; the
// record values not kept; the filed times made (none).
void initialise(MonthStore& store);

// Whether `time` (HHMMSS) is among the times filed under `day` (looked for among the day's
// times where the filed times are not made).
bool time_filed(const MonthStore& store, int day, std::int32_t time);

// Notes `time` (HHMMSS) among the times filed under `day` of a store whose filed times are
// made, as the day's next sounding, before sounding_count counts it; the day's first clears
// what its bits held before.
void note_time_filed(MonthStore& store, int day, std::int32_t time);

// Makes the filed times from the soundings of every day.
void index_filed_times(MonthStore& store);

// A copy of the store to read: its record values only where they are kept, and only those of
// the soundings filed (1..sounding_count of each day); its filed times not made (they are
// made again where a sounding is filed into it).
std::unique_ptr<MonthStore> copy_of_store(const MonthStore& store);

// The soundings a store was offered for its days: filed, and lost on crowded days. It only
// grows as soundings are filed.
std::uint64_t soundings_of(const MonthStore& store);

}  // namespace saotables
