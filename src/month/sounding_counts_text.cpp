/*
 * Builds each notice as a string, picking the singular or plural wording by the count; the month's
 * line wraps repeats_text, which groups its digits through with_thousands.
 */
#include "month/sounding_counts_text.hpp"

#include <cstddef>

namespace saotables {

std::string with_thousands(long long count) {
  std::string digits = std::to_string(count);
  // Works from the right end, so an inserted comma never shifts the places still to come: 1234567
  // takes one at 4 and then at 1, giving 1,234,567. The loop stops at 0, so 123 gets no leading
  // comma.
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), 1, ',');
  }
  return digits;
}

std::string repeats_text(long long count, RepeatedStamps repeats) {
  // Dropped repeats never enter the store, so they are said to be left out; the others are only
  // said to repeat.
  if (repeats == RepeatedStamps::dropped) {
    return with_thousands(count) +
           (count == 1 ? " repeated sounding left out" : " repeated soundings left out");
  }
  return with_thousands(count) + (count == 1 ? " sounding repeats" : " soundings repeat") +
         " a time stamp already read";
}

std::string month_repeats_text(YearMonth month, long long count, RepeatedStamps stamps) {
  if (count <= 0) return "";
  return year_month_text(month) + ": " + repeats_text(count, stamps);
}

std::string carried_over_text(YearMonth month) {
  return year_month_text(month) + " not written: its only soundings are from 23:55 on the " +
         "last day of " + year_month_text(previous_month(month)) +
         ", which count for its first day";
}

std::string other_months_text(std::uint64_t count) {
  if (count == 0) return "";
  return std::to_string(count) + (count == 1 ? " sounding of another month left out"
                                             : " soundings of other months left out");
}

std::string other_stations_text(std::uint64_t count) {
  if (count == 0) return "";
  return with_thousands(static_cast<long long>(count)) +
         (count == 1 ? " sounding of another station left out"
                     : " soundings of other stations left out");
}

}  // namespace saotables
