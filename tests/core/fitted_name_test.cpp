// A name fitted to its field: cut at the width, never inside a UTF-8 character, blank-filled.
#include "core/fitted_name.hpp"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace saotables
