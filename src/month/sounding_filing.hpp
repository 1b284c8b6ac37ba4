// Files the sounding of one record that has been read into the month store, and says what
// became of it.
#pragma once

#include "core/month_store.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

// What became of a sounding offered to the month store.
enum class FilingOutcome {
  filed,           // stored under its day as that day's next sounding
  crowded_day,     // its day already holds kSoundingsPerDay soundings: counted as lost
  another_month,   // of a month or year other than the tabulated one: counted
  unusable_stamp,  // its time stamp is incomplete or damaged: counted
  past_last_day,   // the last five minutes of the month's last day: counted
};

struct SoundingFiling {
  FilingOutcome outcome = FilingOutcome::filed;
  int day = 0;  // the day of the month it belongs to (filed and crowded_day), else 0
  friend bool operator==(const SoundingFiling&, const SoundingFiling&) = default;
};

// The tabulated month is the month and year of the first sounding with a usable time stamp.
// A sounding counts for its day, except that the last five minutes of a day count for 00 UT of
// the next; its time, values and letters are stored together. Prints nothing.
SoundingFiling file_sounding(const SaoRecord& record, MonthStore& store);

}  // namespace saotables
