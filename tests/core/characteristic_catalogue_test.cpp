// The catalogue's texts and the conversion of SAO values to the integers of the table units.
#include "core/characteristic_catalogue.hpp"

#include <gtest/gtest.h>

#include <string>

namespace saotables {
namespace {

TEST(CharacteristicCatalogue, TextsInPageOrder) {
  // Names and units are ten characters wide and right-aligned; the leading blanks belong to the
  // expected text, so a change of padding fails here.
  const char* const names[] = {"      foF2", "      foF1", "   M3000F2", " MUF3000F2",
                               "      fmin", "      foEs", "      fmnF", "      fmnE",
                               "       foE", "       fxI", "       h'F", "      h'F2",
                               "       h'E", "      h'Es"};
  const char* const units[] = {"   0.1 MHz", "  0.01 MHz", "      0.01", "   0.1 MHz",
                               "   0.1 MHz", "   0.1 MHz", "   0.1 MHz", "   0.1 MHz",
                               "  0.01 MHz", "   0.1 MHz", "    1.0 km", "    1.0 km",
                               "    1.0 km", "    1.0 km"};
  for (int k = 1; k <= 14; ++k) {
    SCOPED_TRACE(k);
    // The lists above start at 0 and the catalogue is read from 1, hence k - 1.
    EXPECT_EQ(kCatalogue[k].name_text, names[k - 1]);
    EXPECT_EQ(kCatalogue[k].unit_text, units[k - 1]);
    EXPECT_EQ(kCatalogue[k].sao_element, k);
  }
}

// One call convert_value(k, x, d) and the integer it must return. The distance d decides the
// result only in the M3000F2 and MUF3000F2 rows; the others pass 0. The text in what identifies a
// failing row.
struct Conversion {
  const char* what;
  int k;
  float x;
  float d;
  int stored;
};

// Positions in the catalogue, the same as in the page order tested above.
constexpr int kFoF2 = 1, kFoF1 = 2, kM3000 = 3, kMuf = 4, kFoE = 9, kHF = 11, kHEs = 14;

// The unit sets the scale: foF2 in 0.1 MHz turns 5.3 into 53, foF1 in 0.01 MHz turns 3.45 into
// 345. A small positive bias comes before truncation, so 4.1F, which lies just below 4.1, still
// gives 41, while -1.0 becomes a little more than -10 and truncates to -9. By the same bias
// -3276.9 just fits as -32768. A result outside 16 bits becomes 9999: MUF3000F2 of 9990 would be
// 99900. The pairs around 50, 3000 km and 9990 fix on which side of each limit the limit itself
// falls.
const Conversion kConversions[] = {
    {"foF2 5.3", kFoF2, 5.3F, 0.0F, 53},
    {"foF2 4.1 keeps its last unit", kFoF2, 4.1F, 0.0F, 41},
    {"foF1 3.45", kFoF1, 3.45F, 0.0F, 345},
    {"foF1 9999 is above 50", kFoF1, 9999.0F, 0.0F, 9999},
    {"foF1 of exactly 50 converts", kFoF1, 50.0F, 0.0F, 5000},
    {"foF1 just above 50", kFoF1, 50.001F, 0.0F, 9999},
    {"foE follows the same rule", kFoE, 50.001F, 0.0F, 9999},
    {"foE 2.85", kFoE, 2.85F, 0.0F, 285},
    {"M3000F2 at 3000 km", kM3000, 2.95F, 3000.0F, 295},
    {"M3000F2 without its distance", kM3000, 2.95F, 0.0F, 9999},
    {"M3000F2 of exactly 50", kM3000, 50.0F, 3000.0F, 9999},
    {"M3000F2 49.99", kM3000, 49.99F, 3000.0F, 4999},
    {"M3000F2 at 3000.5 km", kM3000, 2.95F, 3000.5F, 9999},
    {"M3000F2 at 2999.9 km", kM3000, 2.95F, 2999.9F, 9999},
    {"MUF3000F2 9999 at 3000 km", kMuf, 9999.0F, 3000.0F, 999},
    {"MUF3000F2 9990.5 is replaced", kMuf, 9990.5F, 3000.0F, 999},
    {"MUF3000F2 9990 converts and does not fit", kMuf, 9990.0F, 3000.0F, 9999},
    {"MUF3000F2 15.6", kMuf, 15.6F, 3000.0F, 156},
    {"MUF3000F2 at 3000.5 km", kMuf, 15.6F, 3000.5F, 9999},
    {"MUF3000F2 at 2999.9 km", kMuf, 9999.0F, 2999.9F, 9999},
    {"h'F 250", kHF, 250.0F, 0.0F, 250},
    {"h'F 249.99 rounds up by the bias", kHF, 249.99F, 0.0F, 250},
    {"h'F 249.98", kHF, 249.98F, 0.0F, 249},
    {"h'Es 105", kHEs, 105.0F, 0.0F, 105},
    {"negative foF2 truncates toward zero", kFoF2, -1.0F, 0.0F, -9},
    {"blank or zero field", kFoF2, 0.0F, 0.0F, 0},
    {"largest foF2 that fits", kFoF2, 3276.7F, 0.0F, 32767},
    {"smallest foF2 that does not fit", kFoF2, 3276.8F, 0.0F, 9999},
    {"most negative foF2 that fits", kFoF2, -3276.9F, 0.0F, -32768},
    {"negative foF2 that does not fit", kFoF2, -3277.0F, 0.0F, 9999},
    {"missing-value mark 9999 without a rule", kFoF2, 9999.0F, 0.0F, 9999},
    {"h'F of 40000 km does not fit", kHF, 40000.0F, 0.0F, 9999},
};

TEST(CharacteristicCatalogue, ConvertValue) {
  for (const Conversion& c : kConversions) {
    EXPECT_EQ(convert_value(c.k, c.x, c.d), c.stored) << c.what;
  }
}

}  // namespace
}  // namespace saotables
