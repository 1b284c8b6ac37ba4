// A name fitted to its field: cut at the width, never inside a UTF-8 character, blank-filled.
#include "core/fitted_name.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace saotables {
namespace {

TEST(FittedName, CutsBeforeACharacterTheWidthWouldSplit) {
  struct Case {
    std::string name;
    std::size_t width;
    std::string fitted;
  };
  const std::string a9(9, 'a');
  const Case cases[] = {
      {"", 4, "    "},
      {"Tromso", 10, "Tromso    "},
      {"Troms\xc3\xb8", 6, "Troms "},             // two bytes, the cut after the first
      {"Troms\xc3\xb8", 7, "Troms\xc3\xb8"},      // just fits
      {a9 + "\xe2\x82\xac", 10, a9 + " "},        // three bytes, cut after the first
      {a9 + "\xe2\x82\xac", 11, a9 + "  "},       // and after the second
      {a9 + "\xe2\x82\xacz", 12, a9 + "\xe2\x82\xac"},
      {a9 + "\xf0\x9f\x93\xa1", 12, a9 + "   "},  // four bytes, cut after the third
      {a9 + "\xf0\x9f\x93\xa1", 13, a9 + "\xf0\x9f\x93\xa1"},
      // Bytes that are no UTF-8 character are counted one by one.
      {a9 + "\xb8\xb8", 10, a9 + "\xb8"},         // a lone continuation byte
      {a9 + "\xc3" "ab", 10, a9 + "\xc3"},         // a lead byte not followed by its rest
      {a9 + "\xe9t\xe9", 11, a9 + "\xe9t"},       // Latin-1
      {std::string(8, '\x80') + "\xc3\xb8", 9, std::string(8, '\x80') + " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitted_name(c.name, c.width), c.fitted) << ::testing::PrintToString(c.name) << " "
                                                       << c.width;
  }
}

TEST(FittedName, ANameFromTheDataShowsNoControlCharacterAndKeepsItsCodeWhole) {
  const std::string a22(22, 'a');
  const std::vector<std::pair<std::string, std::string>> cases{
      // Control characters a blank; direction overrides and isolates left out.
      {"Line1\nLine2\r", "Line1 Line2 "},
      {"\x1b[2J\f\a\t", " [2J   "},
      {std::string("N\0L\x7f", 4), "N L "},
      {"a\xc2\x85" "b\xc2\x9f", "a b "},         // C1 in UTF-8
      {"a\x9b" "b\x80", "a b "},                  // C1 bytes of 8-bit terminals
      {"\xe2\x80\xae" "evil\xe2\x80\xac", "evil"},
      {"x\xe2\x81\xa6y\xe2\x81\xa9\xe2\x80\xaa", "xy"},
      {"Troms\xc3\xb8 \xe2\x80\x94 \xe2\x80\xa9", "Troms\xc3\xb8 \xe2\x80\x94 \xe2\x80\xa9"},
      {"\xc3\xa9\xe9\xc3", "\xc3\xa9\xe9\xc3"},  // bytes that are no character stay
      // A code in parentheses stays whole when the name is cut.
      {"Generated station of a long name (GN000)", "Generated station of a (GN000)"},
      {a22 + " (GN000)", a22 + " (GN000)"},
      {a22 + "x (GN000)", a22 + " (GN000)"},
      {std::string(21, 'a') + " bbbb (GN000)", std::string(21, 'a') + " (GN000)"},  // no blank left
      {"Troms\xc3\xb8 station of Norway (TR169)", "Troms\xc3\xb8 station of Nor (TR169)"},
      {std::string(21, 'b') + "\xc3\xb8 long (TR169)", std::string(21, 'b') + " (TR169)"},
      {"Name (" + std::string(30, 'c') + ")", "Name"},  // the code alone does not fit
      {"A very long name without a code) at its end", "A very long name without a cod"},
  };
  for (const auto& [name, shown] : cases) {
    std::string expected = shown;
    expected.resize(std::max<std::size_t>(expected.size(), 30), ' ');
    EXPECT_EQ(fitted_data_name(name, 30), expected) << ::testing::PrintToString(name);
  }
  // A typed name keeps what it is given.
  EXPECT_EQ(fitted_name("Line1\tLine2", 11), "Line1\tLine2");
}

}  // namespace
}  // namespace saotables
