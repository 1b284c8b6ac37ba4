// Number attributes: the quick reading of plain decimals gives the field reader's value, bit for
// bit, wherever it takes a text (tricky texts, every short text of number characters, many seeded
// random decimals), and leaves every other text to the field reader.
#include "sao/xml_number.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/run_error.hpp"
#include "sao/field_values.hpp"

namespace saotables {
namespace {

// Where the quick reading takes the text, the field reader reads it too, to the same bits.
void expect_as_field_reader(const std::string& text) {
  float quick = 0;
  if (!plain_decimal(text, quick)) return;
  float read = 0;
  ASSERT_EQ(real_field_value(text.data(), text.data() + text.size(), 0, read), 0) << text;
  ASSERT_EQ(std::bit_cast<std::uint32_t>(quick), std::bit_cast<std::uint32_t>(read)) << text;
}

TEST(XmlNumber, PlainDecimalsAreReadQuicklyAsTheFieldReaderReadsThem) {
  for (const std::string text :
       {"3.300", "-0.5", "+12", "0", "-0", "-0.000", ".5", "5.", "9999999", "0.000001", "1234.567",
        "0000001", "-9.999999", "0.1", "0.3", "372.500", "16777.21", "1677721"}) {
    float value = 0;
    EXPECT_TRUE(plain_decimal(text, value)) << text;
    expect_as_field_reader(text);
  }
  // Other texts are the field reader's: exponents, more digits, blanks, signs or points twice.
  for (const std::string text : {"", ".", "-", "+", "-.", "1e3", "1E-3", "1.2.3", "12345678",
                                 "0.0000001", " 1", "1 ", "1\t", "--1", "+-1", "1-", "0x1", "1,5",
                                 "1d3", "\xC3\xA9"}) {
    float value = 0;
    EXPECT_FALSE(plain_decimal(text, value)) << text;
  }
}

TEST(XmlNumber, EveryShortTextOfNumberCharactersIsReadAsTheFieldReaderReadsIt) {
  const std::string characters = "0159.-+ e";
  std::vector<std::string> texts{""};
  for (int length = 1; length <= 6; ++length) {
    std::vector<std::string> longer;
    for (const std::string& text : texts) {
      for (const char c : characters) longer.push_back(text + c);
    }
    for (const std::string& text : longer) expect_as_field_reader(text);
    texts = std::move(longer);
  }
  std::mt19937 random(20270103);
  const auto pick = [&random](int most) {
    return std::uniform_int_distribution<int>(0, most)(random);
  };
  for (int i = 0; i < 200000; ++i) {
    std::string text = pick(2) == 0 ? "-" : "";
    const int digits = 1 + pick(6);
    const int point = pick(digits + 1);
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + pick(9));
    }
    if (point == digits && pick(1) == 0) text += '.';
    float value = 0;
    ASSERT_TRUE(plain_decimal(text, value)) << text;
    expect_as_field_reader(text);
  }
}

TEST(XmlNumber, AnAttributeIsReadWithTheBlanksAroundItAndRefusedWithThemInside) {
  struct Case {
    std::string text;
    int error;
    float value;
  };
  for (const Case& c : std::vector<Case>{{" 2.5 ", 0, 2.5F},
                                         {"\t-1e3\n", 0, -1000.0F},
                                         {"12345678", 0, 12345678.0F},
                                         {"2 5", kErrorXmlNoNumber, 0},
                                         {"", kErrorXmlNoNumber, 0},
                                         {"   ", kErrorXmlNoNumber, 0},
                                         {"x1", kErrorXmlNoNumber, 0},
                                         {"1e39", kErrorRealOverflow, 0}}) {
    float value = 0;
    EXPECT_EQ(xml_number(c.text, value), c.error) << c.text;
    if (c.error == 0) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace saotables
