// The exports' names and units of the fourteen characteristics, read off the page texts.
#include "export/characteristic_labels.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace saotables {
namespace {

TEST(CharacteristicLabels, NamesUnitsAndDecimalsInPageOrder) {
  struct Case {
    const char* name;
    const char* file_stem;
    const char* table_unit;
    const char* unit;
    int decimals;
  };
  // Entry 0 is an empty placeholder, so that the index is the characteristic's number, 1 to 14;
  // the loop starts at 1 and never reads it. `decimals` follows the table unit: 0.01 MHz gives 2,
  // 1.0 km gives 0.
  const Case cases[kCharacteristics + 1] = {
      {},
      {"foF2", "foF2", "0.1 MHz", "MHz", 1},
      {"foF1", "foF1", "0.01 MHz", "MHz", 2},
      {"M3000F2", "M3000F2", "0.01", "", 2},
      {"MUF3000F2", "MUF3000F2", "0.1 MHz", "MHz", 1},
      {"fmin", "fmin", "0.1 MHz", "MHz", 1},
      {"foEs", "foEs", "0.1 MHz", "MHz", 1},
      {"fmnF", "fmnF", "0.1 MHz", "MHz", 1},
      {"fmnE", "fmnE", "0.1 MHz", "MHz", 1},
      {"foE", "foE", "0.01 MHz", "MHz", 2},
      {"fxI", "fxI", "0.1 MHz", "MHz", 1},
      {"h'F", "hF", "1.0 km", "km", 0},
      {"h'F2", "hF2", "1.0 km", "km", 0},
      {"h'E", "hE", "1.0 km", "km", 0},
      {"h'Es", "hEs", "1.0 km", "km", 0},
  };
  for (int k = 1; k <= kCharacteristics; ++k) {
    const CharacteristicLabel& label = characteristic_labels()[k];
    // Adds the characteristic's number to a failure's message, since the checks below are the same
    // for all of them.
    SCOPED_TRACE(k);
    EXPECT_EQ(label.name, cases[k].name);
    EXPECT_EQ(label.file_stem, cases[k].file_stem);
    EXPECT_EQ(label.table_unit, cases[k].table_unit);
    EXPECT_EQ(label.unit, cases[k].unit);
    EXPECT_EQ(label.decimals, cases[k].decimals);
  }
}

// File names stay apart on a file system that ignores case, and use only letters and digits.
TEST(CharacteristicLabels, FileNamesArePortableAndDistinct) {
  std::set<std::string> folded;
  for (int k = 1; k <= kCharacteristics; ++k) {
    // A copy, because the loop below folds it to lower case in place.
    std::string stem = characteristic_labels()[k].file_stem;
    for (char& c : stem) {
      // The cast matters: isalnum and tolower are undefined for a negative char other than EOF.
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << stem;
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // insert reports false for a stem already in the set, so two names differing only in case
    // would fail here.
    EXPECT_TRUE(folded.insert(stem).second) << stem;
  }
}

}  // namespace
}  // namespace saotables
