#include "report/field_edits.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

namespace saotables {
namespace {

// The field filled over a former content, so that every column must be written.
template <typename Edit>
std::string field_of(std::size_t width, Edit edit) {
  std::string field(width, '#');
  edit(std::span<char>(field.data(), field.size()));
  return field;
}

TEST(FieldEdits, Integers) {
  const struct {
    std::int32_t value;
    std::size_t width;
    const char* field;
  } cases[] = {
      {5, 3, "  5"},       {0, 3, "  0"},      {-5, 3, " -5"},    {899, 3, "899"},
      {1000, 3, "***"},    {-100, 3, "***"},   {-99, 3, "-99"},   {7, 2, " 7"},
      {31, 2, "31"},       {-1, 1, "*"},       {9, 1, "9"},       {2024, 4, "2024"},
      {INT32_MIN, 11, "-2147483648"},          {INT32_MAX, 12, "  2147483647"},
      {INT32_MIN, 10, "**********"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " I" + std::to_string(c.width));
    EXPECT_EQ(field_of(c.width, [&](std::span<char> f) { edit_integer(f, c.value); }), c.field);
  }
}

TEST(FieldEdits, Reals) {
  const float inf = INFINITY;
  const struct {
    float value;
    std::size_t width;
    int decimals;
    const char* field;
  } cases[] = {
      // the examples of the page headers' F5.1
      {42.6F, 5, 1, " 42.6"},
      {0.5F, 5, 1, "   .5"},
      {-0.5F, 5, 1, "  -.5"},
      {0.0F, 5, 1, "   .0"},
      {-0.0F, 5, 1, "   .0"},
      {0.04F, 5, 1, "   .0"},
      {-0.04F, 5, 1, "   .0"},
      {0.06F, 5, 1, "   .1"},
      {-70.25F, 5, 1, "-70.3"},
      {9.96F, 5, 1, " 10.0"},
      {288.5F, 5, 1, "288.5"},
      {999.9F, 5, 1, "999.9"},
      {-100.0F, 5, 1, "*****"},
      {999.96F, 5, 1, "*****"},
      {1000.0F, 5, 1, "*****"},
      {-9.96F, 4, 1, "****"},
      // exact ties go away from zero; near-ties follow the exact value of the real
      {0.25F, 4, 1, "  .3"},
      {-0.25F, 4, 1, " -.3"},
      {0.125F, 5, 2, "  .13"},
      {2.5F, 2, 0, "3."},
      {-2.5F, 3, 0, "-3."},
      {0.35F, 4, 1, "  .3"},   // 0.349999994...
      {0.45F, 4, 1, "  .4"},   // 0.449999988...
      {1.005F, 5, 2, " 1.00"}, // 1.00499999...
      {0.05F, 4, 1, "  .1"},   // 0.0500000007...
      // d = 0: "0." only for a value that rounds to zero, never a sign then
      {0.4F, 2, 0, "0."},
      {-0.4F, 3, 0, " 0."},
      {0.0F, 2, 0, "0."},
      {0.5F, 2, 0, "1."},
      {17.0F, 4, 0, " 17."},
      // seven significant digits at the most, the places after them written as 0
      {1234567.5F, 10, 1, " 1234568.0"},
      {123456789.0F, 12, 1, " 123456800.0"},
      {16777217.0F, 11, 1, " 16777220.0"},
      {1e10F, 14, 2, "10000000000.00"},
      {0.1F, 12, 10, " .1000000000"},
      {0.123456789F, 12, 10, " .1234568000"},
      {FLT_MAX, 42, 1, " 340282300000000000000000000000000000000.0"},
      {3.14159265F, 10, 3, "     3.142"},
      {1.0F, 12, 9, " 1.000000000"},
      // the smallest reals round to zero; infinities and NaNs are asterisks
      {1e-45F, 5, 1, "   .0"},
      {-1e-45F, 5, 1, "   .0"},
      {FLT_MIN, 4, 2, " .00"},
      {inf, 5, 1, "*****"},
      {-inf, 5, 1, "*****"},
      {NAN, 5, 1, "*****"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " F" + std::to_string(c.width) + "." +
                 std::to_string(c.decimals));
    EXPECT_EQ(field_of(c.width, [&](std::span<char> f) { edit_real(f, c.decimals, c.value); }),
              c.field);
  }
}

TEST(FieldEdits, TextsOfAGivenWidth) {
  const struct {
    const char* item;
    std::size_t width;
    const char* field;
  } cases[] = {
      {"abc", 5, "  abc"},
      {"abc", 3, "abc"},
      {"abc", 2, "ab"},
      {"", 3, "   "},
      {"    February", 12, "    February"},
      {" 1/2 ", 5, " 1/2 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " A" + std::to_string(c.width));
    EXPECT_EQ(field_of(c.width, [&](std::span<char> f) { edit_text_width(f, c.item); }),
              c.field);
  }
}

}  // namespace
}  // namespace saotables
