/*
 * Turns a record's time into a range-checked stamp. A time the record states itself is taken
 * first; failing that, the layout decides between the characters of the preface and the older
 * array of single digits. Both readers test length and digits before they compute, and whichever
 * source is used, its stamp passes the same range check at the end.
 */
#include "month/sounding_stamp.hpp"

namespace saotables {

namespace {

constexpr int kOldStampDigits = 11;   // YY DDD HH MM SS
constexpr int kSao4StampLength = 19;  // code, YYYY DDD MM DD HH MM SS

std::optional<SoundingStamp> old_layout_stamp(const SaoRecord& record) {
  if (record.index[3] < kOldStampDigits) return std::nullopt;
  const auto& t = record.time_stamp;
  for (int i = 1; i <= kOldStampDigits; ++i) {
    // An element outside 0 to 9 would otherwise blend into a plausible number: 1 and 12 would make
    // minute 22.
    if (t[i] < 0 || t[i] > 9) return std::nullopt;
  }
  SoundingStamp stamp;
  const int year_in_century = t[1] * 10 + t[2];
  stamp.year = static_cast<std::int16_t>(year_in_century >= 70 ? 1900 + year_in_century
                                                               : 2000 + year_in_century);
  stamp.day_of_year = static_cast<std::int16_t>(t[3] * 100 + t[4] * 10 + t[5]);
  stamp.hour = t[6] * 10 + t[7];
  stamp.minute = static_cast<std::int16_t>(t[8] * 10 + t[9]);
  stamp.second = static_cast<std::int16_t>(t[10] * 10 + t[11]);
  return stamp;
}

bool preface_digits(const SaoRecord& record, int first, int last) {
  for (int i = first; i <= last; ++i) {
    if (record.preface[i] < '0' || record.preface[i] > '9') return false;
  }
  return true;
}

// Characters first..last (1-based, at most four, all digits) of the preface as a number.
int preface_number(const SaoRecord& record, int first, int last) {
  int value = 0;
  for (int i = first; i <= last; ++i) value = value * 10 + (record.preface[i] - '0');
  return value;
}

std::optional<SoundingStamp> sao4_stamp(const SaoRecord& record) {
  // The length is tested first, so the digit test stays within the stamp. Characters 10 to 13, the
  // month and day, must be digits too, although the date is taken from the day of year alone.
  if (record.index[3] < kSao4StampLength || !preface_digits(record, 3, kSao4StampLength)) {
    return std::nullopt;
  }
  SoundingStamp stamp;
  stamp.year = static_cast<std::int16_t>(preface_number(record, 3, 6));
  stamp.day_of_year = static_cast<std::int16_t>(preface_number(record, 7, 9));
  stamp.hour = preface_number(record, 14, 15);
  stamp.minute = static_cast<std::int16_t>(preface_number(record, 16, 17));
  stamp.second = static_cast<std::int16_t>(preface_number(record, 18, 19));
  return stamp;
}

}  // namespace

std::optional<SoundingStamp> sounding_stamp(const SaoRecord& record) {
  std::optional<SoundingStamp> stamp = record.stated_stamp;
  if (!stamp) {
    stamp = record.layout == SaoLayout::sao4 ? sao4_stamp(record) : old_layout_stamp(record);
  }
  if (!stamp) return std::nullopt;
  const int days_in_year = stamp->year % 4 == 0 ? 366 : 365;
  // Digits alone do not make a time: minute 75, or day 366 of 2021, gets this far and is turned
  // away here.
  if (stamp->day_of_year < 1 || stamp->day_of_year > days_in_year || stamp->hour > 23 ||
      stamp->minute > 59 || stamp->second > 60) {
    return std::nullopt;
  }
  return stamp;
}

}  // namespace saotables
