/*
 * Checks the parser that turns a format notation into a list of descriptors. Each accepted
 * notation is parsed, spelled back by a helper in one normal form and compared with the expected
 * text, so a wrong kind, width, repeat or order shows up as a readable difference. Notations that
 * can't be parsed must throw std::logic_error.
 */
#include "report/output_format.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace saotables {
namespace {

// A descriptor list written back in a compact form, to compare whole formats at a glance:
// "A" "A30" "I3" "F5.1" "5X" "/" with "r*" in front of repeated data descriptors.
std::string spelled(const OutputFormat& format) {
  std::string text;
  for (int i = 0; i < format.count; ++i) {
    const OutputDescriptor& d = format.descriptors[static_cast<std::size_t>(i)];
    if (!text.empty()) text += ' ';
    // Blanks keep their count in the width, not in the repeat, so "10X" is spelled without a star.
    if (d.repeat != 1) text += std::to_string(d.repeat) + '*';
    // An edit without a case here would add nothing to the text, so a new one needs its own
    // spelling.
    switch (d.edit) {
      case OutputEdit::text: text += "A"; break;
      case OutputEdit::text_width: text += "A" + std::to_string(d.width); break;
      case OutputEdit::integer: text += "I" + std::to_string(d.width); break;
      case OutputEdit::real:
        text += "F" + std::to_string(d.width) + "." + std::to_string(d.decimals);
        break;
      case OutputEdit::blanks: text += std::to_string(d.width) + "X"; break;
      case OutputEdit::record_end: text += "/"; break;
    }
  }
  return text;
}

struct FormatCase {
  const char* notation;
  const char* descriptors;
};

void expect_parsed(std::initializer_list<FormatCase> cases) {
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.notation);
    EXPECT_EQ(spelled(parse_output_format(c.notation)), c.descriptors);
  }
}

TEST(OutputFormat, ParsesEveryFormatInUse) {
  expect_parsed({
      {"A1 5X A30 5X A10 A A10", "A1 5X A30 5X A10 A A10"},
      {"5X A30 A F5.1 A F5.1 A12 A I4", "5X A30 A F5.1 A F5.1 A12 A I4"},
      {"20X A10 A A10", "20X A10 A A10"},
      {"A 50X A", "A 50X A"},
      {"A125", "A125"},
      {"25A5", "25*A5"},
      {"/ /", "/ /"},
      {"1X I2 2X", "1X I2 2X"},
      {"I3 2A1", "I3 2*A1"},
      {"I3 2X", "I3 2X"},
  });
}

// Lower case and commas are accepted, a bare x means 1X, a slash needs no separator around it, and
// the decimals may equal the width.
TEST(OutputFormat, GeneralNotation) {
  expect_parsed({
      {"", ""},
      {"3I4 2F8.3 10X", "3*I4 2*F8.3 10X"},
      {"i3,a,f6.0,x", "I3 A F6.0 1X"},
      {"I3/I3//A", "I3 / I3 / / A"},
      {"  A2  ", "A2"},
      {"F10.10", "F10.10"},
  });
}

TEST(OutputFormat, RejectsWhatItCannotParse) {
  // Refused are a missing or zero width, missing decimals, a zero repeat, an unknown letter, a
  // number with no letter and fields run together. The row of A's is well formed and fails only by
  // its length.
  for (const char* notation : {"I", "I0", "F5", "F5.", "0A5", "Q3", "5", "A5I3", "I3 2",
                               "A A A A A A A A A A A A A A A A A"}) {
    SCOPED_TRACE(notation);
    EXPECT_THROW(parse_output_format(notation), std::logic_error);
  }
}

}  // namespace
}  // namespace saotables
