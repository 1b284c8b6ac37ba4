// The lines that count soundings left out or repeated: the count with its thousands marked
// (but for the months left out, which have always been given plain), one or many.
#include "month/sounding_counts_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace saotables {
namespace {

// The cases sit on both sides of each change: 999 is the longest count without a comma and 1000
// the shortest with one, 87,991 has a leading group of two digits, and 1,234,567 needs a second
// comma.
TEST(SoundingCountsText, CountsAreMarkedInThousands) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {87991, "87,991"}, {1234567, "1,234,567"}};
  for (const auto& [count, text] : cases) EXPECT_EQ(with_thousands(count), text);
}

// A count of 0 gives an empty text where the cases try it, for a month's repeats, other months and
// other stations; 1 takes the singular noun and verb, as in "repeats" against "repeat".
TEST(SoundingCountsText, EachLineSaysOneOrMany) {
  struct Case {
    std::string line;
    const char* expected;
  };
  // January 2021 is the carried-over case because the month before it lies in another year: the
  // text must name 2020-12, so both month and year step back.
  const Case cases[] = {
      {repeats_text(1, RepeatedStamps::filed), "1 sounding repeats a time stamp already read"},
      {repeats_text(4760, RepeatedStamps::filed),
       "4,760 soundings repeat a time stamp already read"},
      {repeats_text(1, RepeatedStamps::dropped), "1 repeated sounding left out"},
      {repeats_text(2, RepeatedStamps::dropped), "2 repeated soundings left out"},
      {month_repeats_text({2020, 4}, 3, RepeatedStamps::filed),
       "2020-04: 3 soundings repeat a time stamp already read"},
      {month_repeats_text({2020, 4}, 0, RepeatedStamps::filed), ""},
      {carried_over_text({2021, 1}),
       "2021-01 not written: its only soundings are from 23:55 on the last day of 2020-12, "
       "which count for its first day"},
      {other_months_text(0), ""},
      {other_months_text(1), "1 sounding of another month left out"},
      {other_months_text(12345), "12345 soundings of other months left out"},
      {other_stations_text(0), ""},
      {other_stations_text(1), "1 sounding of another station left out"},
      {other_stations_text(12345), "12,345 soundings of other stations left out"},
  };
  // The line is a std::string, so the characters are compared, not the pointers.
  for (const Case& c : cases) EXPECT_EQ(c.line, c.expected);
}

}  // namespace
}  // namespace saotables
