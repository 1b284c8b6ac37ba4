// Files the sounding of one record that has been read into the month store, and says what
// became of it.
#pragma once

#include "core/month_store.hpp"
#include "month/counting_day.hpp"
#include "month/sounding_stamp.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// What became of a sounding offered to the month store.
enum class FilingOutcome {
  filed,           // stored under its day as that day's next sounding
  crowded_day,     // its day already holds kSoundingsPerDay soundings: counted as lost
  another_month,   // of a month or year other than the tabulated one: counted
  unusable_stamp,  // its time stamp is incomplete or damaged: counted
  past_last_day,   // the last five minutes of the month's last day: counted
  another_station, // of a station the run leaves out: counted
  repeated,        // its time stamp repeats one filed for its day, and repeats are dropped
};

// What becomes of a sounding whose time stamp (to the second) repeats one already filed for
// its day: it is filed all the same (the tables take every sounding), or left out. Either
// way the store counts it.
enum class RepeatedStamps : unsigned char { filed, dropped };

struct SoundingFiling {
  FilingOutcome outcome = FilingOutcome::filed;
  int day = 0;  // the day of the month it belongs to (filed and crowded_day), else 0
  friend bool operator==(const SoundingFiling&, const SoundingFiling&) = default;
};

// A sounding counts for its day, except that the last five minutes of a day count for 00 UT of
// the next day, which may be day 1 of the next month (month/counting_day.hpp). The tabulated
// month is the month a first sounding with a usable time stamp counts for, unless the store's
// run_month and run_year are set before. A sounding from 23:55 on the tabulated month's last
// day is past its last day; one that counts for another month is another month's. A filed
// sounding's time, values and letters are stored together, and its values as the record
// gives them where the store keeps those. A repeat is found in one look, however crowded the
// day (core/month_store.hpp). Prints nothing.
SoundingFiling file_sounding(const SaoRecord& record, MonthStore& store,
                             RepeatedStamps repeats = RepeatedStamps::filed);

// Files the sounding under the day it counts for in the store of that month (counting.month),
// which becomes the store's month: filed, crowded_day, or repeated.
SoundingFiling file_sounding_of_month(const SaoRecord& record, const SoundingStamp& stamp,
                                      const CountingDay& counting, MonthStore& store,
                                      RepeatedStamps repeats = RepeatedStamps::filed);

}  // namespace saotables
