// Page integers in physical units: exactly the table unit's decimals, by integer arithmetic.
#include "export/scaled_number.hpp"

#include <gtest/gtest.h>

namespace saotables {
namespace {

TEST(ScaledNumber, IntegerTimesTheTableUnit) {
  struct Case {
    std::int32_t value;
    int decimals;
    const char* text;
  };
  // -5 must keep its sign although its whole part is 0. The last value is the smallest 32-bit
  // integer, written as a difference because 2147483648 does not fit an int; negating it would
  // overflow.
  const Case cases[] = {
      {52, 1, "5.2"},      {337, 2, "3.37"},      {250, 0, "250"},    {0, 1, "0.0"},
      {5, 1, "0.5"},       {5, 2, "0.05"},        {300, 2, "3.00"},   {-5, 1, "-0.5"},
      {-104, 1, "-10.4"},  {-7, 2, "-0.07"},      {899, 1, "89.9"},   {-32768, 2, "-327.68"},
      {32767, 1, "3276.7"}, {-2147483647 - 1, 0, "-2147483648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scaled_text(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
  }
  // append_scaled adds to the text and must keep what is already there.
  std::string text = "x=";
  append_scaled(text, 41, 1);
  EXPECT_EQ(text, "x=4.1");
}

}  // namespace
}  // namespace saotables
