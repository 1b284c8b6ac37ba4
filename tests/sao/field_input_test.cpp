// Fixed-column field input: how the characters of one field become a value, how a read step
// takes its lines, the end of the input and the errors with their locations.
#include "sao/formatted_read.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <optional>
#include <string>
#include <vector>

#include "core/run_error.hpp"
#include "sao/field_values.hpp"
#include "support/run_error_of.hpp"

namespace saotables {
namespace {

// What one read of a single field gave: its value, or the number of the error it threw.
template <typename T>
struct Outcome {
  // Holds the value-initialized T when the read failed, so it means something only while error is
  // 0.
  T value{};
  int error = 0;
};

template <typename T>
Outcome<T> read_field(const char* format, const std::string& line) {
  // The line end is added here, so the fields in the tables are written without one. A field
  // shorter than the format's width is then cut short by the line end.
  InputSource source = make_memory_source(line + "\n", "F");
  std::vector<T> items(1, T{});
  try {
    const ReadResult result =
        read_formatted(source, parse_input_format(format), std::span<T>(items), 1);
    EXPECT_EQ(result, ReadResult::complete);
    // Only a RunError becomes an error number. A malformed format throws std::logic_error, which
    // passes through and fails the test instead of looking like a read error.
    return {items[0], 0};
  } catch (const RunError& error) {
    return {T{}, error.number};
  }
}

// The value is not compared when an error is expected, so the failing cases simply hold 0.
struct IntegerCase {
  const char* format;
  std::string field;
  std::int16_t value;
  int error;
};

TEST(FieldInput, IntegerAndHexadecimalFields) {
  // Radix forms put the base before the sign #, with 16 if it is missing: 36#zZ is 35 * 36 + 35 =
  // 1295, and -8#17 is -15. Bases outside 2 to 36 give 6303 and a second # gives 6302. The range
  // holds after the sign is applied, so #8000 overflows while -#8000 is -32768. A wrong character
  // wins over an overflow, as the long field ending in x shows.
  const std::vector<IntegerCase> cases{
      {"I4", " 1 2", 12, 0},
      {"I3", "   ", 0, 0},
      {"I3", "  -", 0, 0},
      {"I3", "  +", 0, 0},
      {"I3", "007", 7, 0},
      {"I3", "0-5", -5, 0},
      {"I3", "\t5 ", 5, 0},
      {"I3", "1.0", 0, 6101},
      {"I3", "1-2", 0, 6101},
      {"I3", " x ", 0, 6101},
      {"I3", "\x1a", 0, 6101},
      {"I6", "-32768", -32768, 0},
      {"I6", " 32767", 32767, 0},
      {"I6", " 32768", 0, 6100},
      {"I6", "-32769", 0, 6100},
      {"I30", "999999999999999999999999999999", 0, 6100},
      {"I30", "00000000000000000000000000042", 42, 0},
      {"I30", "99999999999999999999999999999x", 0, 6101},
      // radix forms
      {"I5", "16#FF", 255, 0},
      {"I4", "#7fz", 0, 6101},
      {"I4", " #7f", 127, 0},
      {"I5", "2#101", 5, 0},
      {"I6", "-8#17", -15, 0},
      {"I5", "36#zZ", 1295, 0},
      {"I6", "#8000", 0, 6100},
      {"I6", "-#8000", -32768, 0},
      {"I5", "8#0 7", 7, 0},
      {"I5", "2#12", 0, 6101},
      {"I5", "1#01", 0, 6303},
      {"I5", "37#1", 0, 6303},
      {"I20", "99999999999999999#1", 0, 6303},
      {"I6", "2#1#1", 0, 6302},
      {"I6", "2#3#1", 0, 6302},
      {"I5", "1x#5", 0, 6101},
      {"I5", "16#-1", 0, 6101},
      {"I5", "16#  ", 0, 0},
      // hexadecimal
      {"Z1", "c", 12, 0},
      {"Z1", "F", 15, 0},
      {"Z1", " ", 0, 0},
      {"Z1", "G", 0, 6510},
      {"Z2", "-1", 0, 6510},
      {"Z3", "1 2", 0x102, 0},
      {"Z5", "12345", 0x2345, 0},
      {"Z5", "1FFFF", -1, 0},
      {"Z4", "8000", -32768, 0},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " [" + c.field + "]");
    const Outcome<std::int16_t> got = read_field<std::int16_t>(c.format, c.field);
    EXPECT_EQ(got.error, c.error);
    if (c.error == 0) {
      EXPECT_EQ(got.value, c.value);
    }
  }
}

struct RealCase {
  const char* format;
  std::string field;
  float value;
  int error;
};

TEST(FieldInput, RealFields) {
  const float largest = std::numeric_limits<float>::max();
  // A second point gives 6102 where no digit other than 0 comes before it, as in 0..5, and 6103 in
  // 1..0. Too small a number becomes 0 without an error, but too large a one gives 6104. That
  // limit is applied to the decimal number: 3.40282350001E38 would still round to the largest
  // float and is refused.
  const std::vector<RealCase> cases{
      {"F7.3", "  5.125", 5.125F, 0},
      {"F7.3", "   5125", 5.125F, 0},
      {"F7.3", "  -0.5 ", -0.5F, 0},
      {"F7.3", "  512E1", 5.12F, 0},
      {"F7.3", "       ", 0.0F, 0},
      {"F7.3", "  5.1  ", 5.1F, 0},
      {"F7.3", "-5 1 2 ", -0.512F, 0},
      {"F7.3", "  1.5-3", 0.0015F, 0},
      {"F7.3", " 1.5d+2", 150.0F, 0},
      {"F7.3", "  15D-1", 0.0015F, 0},
      {"F7.3", "  -    ", 0.0F, 0},
      {"F7.3", "   .   ", 0.0F, 0},
      {"F7.3", "   E5  ", 0.0F, 0},
      {"F7.3", "  -.E+5", 0.0F, 0},
      {"F7.3", "  0.0E5", 0.0F, 0},
      {"F7.3", " 1.2.3 ", 0.0F, 6103},
      {"F7.3", "  1..0 ", 0.0F, 6103},
      {"F7.3", "..     ", 0.0F, 6102},
      {"F7.3", "0..5   ", 0.0F, 6102},
      {"F7.3", "   1.5E", 0.0F, 6103},
      {"F7.3", "  1.5E+", 0.0F, 6103},
      {"F7.3", "   1.5+", 0.0F, 6103},
      {"F7.3", "  1.5x ", 0.0F, 6103},
      {"F7.3", " 1.5E2x", 0.0F, 6103},
      {"F7.3", " 1E2.5 ", 0.0F, 6103},
      {"F7.3", "  1E+-2", 0.0F, 6103},
      {"F7.3", "9999E99", 0.0F, 6104},
      {"E9.4E1", "1.2340E+3", 1234.0F, 0},
      {"E9.4E1", "  12340+3", 1234.0F, 0},
      {"E9.4E1", "1.0000E-5", 1e-5F, 0},
      {"E20.12E2", " -0.123456789012E-05", -0.123456789012e-5F, 0},
      {"E20.12E2", "  -0.123456789012E-05", -0.123456789012F, 0},  // the 5 is not in the field
      // the bounds of single precision
      {"F14.0", "3.4028235E38", largest, 0},
      {"F14.0", "-3.4028235E38", -largest, 0},
      {"F16.0", "3.40282350001E38", 0.0F, 6104},
      {"F14.0", "3.4028236E38", 0.0F, 6104},
      {"F14.0", "-1E39", 0.0F, 6104},
      {"F14.0", "1E999999999999", 0.0F, 6104},
      {"F14.0", "1E-999999999", 0.0F, 0},
      {"F14.0", "1E-50", 0.0F, 0},
      {"F14.0", "1.4E-45", std::numeric_limits<float>::denorm_min(), 0},
      {"F14.0", "1.2E-38", 1.2e-38F, 0},
      // at most 18 significant digits: the 22nd digit would round the value up
      {"F22.0", "16777217.0000000000001", 16777216.0F, 0},
      {"F22.0", "16777217.0000000001", 16777218.0F, 0},
      {"F30.0", "1234567890123456789012345678", 1.2345679e27F, 0},
      {"F30.0", "0.000000000000000000000000001", 1e-27F, 0},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " [" + c.field + "]");
    const Outcome<float> got = read_field<float>(c.format, c.field);
    EXPECT_EQ(got.error, c.error);
    if (c.error == 0) {
      // The floats are compared exactly, without a tolerance, because the reader has to give the
      // nearest value and not a near one.
      EXPECT_EQ(got.value, c.value);
    }
  }
}

TEST(FieldInput, RealsAreRoundedAsTheDecimalValueOfTheirDigits) {
  // Every field of up to 18 significant digits must give what strtof gives for the same
  // decimal number: the short-mantissa path and the general path alike.
  std::mt19937_64 random(20240611);
  // More than 18 digits are left out on purpose: the reader drops the digits after the 18th and
  // strtof does not, so the two could differ.
  std::uniform_int_distribution<int> length(1, 18);
  std::uniform_int_distribution<int> digit(0, 9);
  // Goes past both ends of single precision, so that overflow, denormal values and results of 0
  // are met too.
  std::uniform_int_distribution<int> exponent(-55, 42);
  std::uniform_int_distribution<int> decimals(0, 6);
  for (int n = 0; n < 200000; ++n) {
    std::string digits;
    const int count = length(random);
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + digit(random));
    const std::string sign = n % 5 == 0 ? "-" : "";
    const int power = n % 4 == 0 ? 0 : exponent(random);
    const int d = decimals(random);
    std::string field;
    std::string decimal;  // the same number for strtof
    if (n % 3 == 0) {
      field = sign + digits + (power != 0 ? "E" + std::to_string(power) : "");
      // strtof knows no implied decimals, so they are taken off the exponent. The digits 125 with
      // d = 2 and E3 stand for 1.25E3, which is written 125E1 for strtof.
      decimal = sign + digits + "E" + std::to_string(power - d);
    } else {
      std::string mantissa = digits;
      // The place runs from 0 to count, so the point may also come first or last. With a point in
      // the field d no longer matters, which is why the strtof text leaves it out.
      mantissa.insert(static_cast<std::size_t>(std::uniform_int_distribution<int>(0, count)(random)),
                      ".");
      // The reader gets the exponent letter D, which it treats like E; strtof does not know D.
      field = sign + mantissa + (power != 0 ? "D" + std::to_string(power) : "");
      decimal = sign + mantissa + "E" + std::to_string(power);
    }
    const float expected = std::strtof(decimal.c_str(), nullptr);
    // Rounding hides what is needed to tell the cases apart: strtof returns the largest float for
    // some numbers above 3.4028235E38, which the reader refuses with 6104.
    if (std::fabs(expected) == FLT_MAX) continue;  // the largest value has a rule of its own
    float value = -1.0F;
    const int error = real_field_value(field.data(), field.data() + field.size(), d, value);
    // strtof returns infinity for a number too large for a float, and this is where the reader
    // must report 6104.
    if (std::isinf(expected)) {
      ASSERT_EQ(error, 6104) << field;
    } else {
      ASSERT_EQ(error, 0) << field;
      ASSERT_EQ(value, expected) << field << " with " << d << " decimals";
    }
  }
}

// ---- read steps and lines ----

// Reads `count` items of type T (initially 99) and checks the result of the read step.
template <typename T>
std::vector<T> values_of(InputSource& source, const char* format, int count,
                         ReadResult expected = ReadResult::complete, std::size_t stored = 0) {
  // stored gives the span fewer items than count, to test fields that are read and dropped; 0
  // means one item for each field. The value 99 marks the items the read did not touch.
  std::vector<T> items(stored == 0 ? static_cast<std::size_t>(count) : stored, T{99});
  EXPECT_EQ(read_formatted(source, parse_input_format(format), std::span<T>(items), count),
            expected);
  return items;
}

std::string text_of(InputSource& source, const char* format, int item_length, int count,
                    ReadResult expected = ReadResult::complete) {
  // One block of characters holds the items one after another, each item_length long, and a
  // remaining '?' marks what was not stored.
  std::string text(static_cast<std::size_t>(item_length * count), '?');
  EXPECT_EQ(read_formatted(source, parse_input_format(format), std::span<char>(text), item_length,
                           count),
            expected);
  return text;
}

TEST(FormattedRead, ShortLineGivesZerosAndTheNextReadStartsOnTheFollowingLine) {
  InputSource source = make_memory_source("  1  2  3  4  5  6  7  8  9 10\r\n 42\r\n", "F");
  // The ten numbers fill 30 columns, so items 11 to 40 lie beyond the line end and must become 0
  // instead of being taken from the second line.
  const auto first = values_of<std::int16_t>(source, "40I3", 40);
  EXPECT_EQ(first[9], 10);
  for (std::size_t i = 10; i < 40; ++i) EXPECT_EQ(first[i], 0) << i;
  EXPECT_EQ(values_of<std::int16_t>(source, "40I3", 1)[0], 42);
  EXPECT_EQ(source.line_number(), 2);
}

TEST(FormattedRead, ItemsBeyondOneLineTakeFurtherLinesOfTheFormat) {
  // Each line repeats its own number 40 times, so a value tells which line it was read from.
  std::string lines;
  for (int line = 1; line <= 4; ++line) {
    for (int i = 1; i <= 40; ++i) lines += "  " + std::to_string(line);
    lines += "\r\n";
  }
  InputSource source = make_memory_source(lines, "F");
  const auto two = values_of<std::int16_t>(source, "40I3", 80);
  EXPECT_EQ(two[39], 1);
  EXPECT_EQ(two[40], 2);
  EXPECT_EQ(source.line_number(), 2);
  const auto three = values_of<std::int16_t>(source, "40I3", 81, ReadResult::end_of_file);
  EXPECT_EQ(three[0], 3);
  EXPECT_EQ(three[79], 4);
  EXPECT_EQ(three[80], 99);  // the third line was not there: nothing stored
}

TEST(FormattedRead, CommaCrAndLineEndCutFieldsShort) {
  {  // a comma ends the field and is consumed; the next field begins right after it
    // The first field ends at the comma after two columns. The second then takes its full three
    // columns, the 4 and two blanks, and the 7 is left for the third.
    InputSource source = make_memory_source("12,4  7\n", "F");
    const auto v = values_of<std::int16_t>(source, "3I3", 3);
    EXPECT_EQ(v, (std::vector<std::int16_t>{12, 4, 7}));
  }
  {  // a CR ends the field and stays: every further field of the line is empty
    InputSource source = make_memory_source(" 12\r 34\n 56\n", "F");
    // The 34 behind the CR is never read, and the next read begins on the line with 56.
    EXPECT_EQ(values_of<std::int16_t>(source, "3I3", 3), (std::vector<std::int16_t>{12, 0, 0}));
    EXPECT_EQ(values_of<std::int16_t>(source, "3I3", 1)[0], 56);
  }
  {  // 1.0000E-50 with E9.4E1: the last 0 belongs to the next field
    InputSource source = make_memory_source("1.0000E-50\n", "F");
    // The first field takes nine columns, 1.0000E-5, so the value is 1E-5 and not 1E-50.
    const auto v = values_of<float>(source, "13E9.4E1", 2);
    EXPECT_EQ(v[0], 1e-5F);
    EXPECT_EQ(v[1], 0.0F);
  }
  {  // the items done, the rest of the line is skipped though descriptors are left
    InputSource source = make_memory_source("  5.125  1.000\r\n  2.500\r\n", "F");
    EXPECT_EQ(values_of<float>(source, "16F7.3", 1)[0], 5.125F);
    EXPECT_EQ(values_of<float>(source, "16F7.3", 1)[0], 2.5F);
  }
}

TEST(FormattedRead, TextFields) {
  {
    InputSource source = make_memory_source(std::string(30, 'x') + "\r\n", "F");
    EXPECT_EQ(text_of(source, "A120", 120, 1), std::string(30, 'x') + std::string(90, ' '));
  }
  struct Case {
    const char* format;
    int item_length;
    std::string line;
    std::string text;
  };
  // A without a width takes the length of the item. If the field is wider, its last characters are
  // kept: A5 into 3 gives cde from abcde. If it is narrower, the item is filled with blanks. A CR
  // cuts the field before this choice is made: ab becomes five columns with three blanks at the
  // end, and the last two of them are the result. Commas and tabs are ordinary characters here.
  const std::vector<Case> cases{
      {"A", 4, "abcdef", "abcd"},
      {"A5", 3, "abcdef", "cde"},
      {"A2", 4, "abcdef", "ab  "},
      {"A30", 30, "  lead, and\ttab", "  lead, and\ttab" + std::string(15, ' ')},
      {"A", 6, "ab\rcd", "ab    "},
      {"A5", 2, "ab\rcdef", "  "},
      {"A", 3, "\x1a" "z", "\x1az "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format + (" [" + c.line + "]"));
    InputSource source = make_memory_source(c.line + "\n", "F");
    EXPECT_EQ(text_of(source, c.format, c.item_length, 1), c.text);
  }
  {  // one character per item, over more lines than the items stored
    InputSource source = make_memory_source("abc\r\ndef\r\n", "F");
    std::string text(4, '?');
    // Six one-character items are read over two lines but the span holds four, so e and f are
    // dropped. The line number still moves to 2, as for a read that stores everything.
    EXPECT_EQ(read_formatted(source, parse_input_format("3A1"), std::span<char>(text), 1, 6),
              ReadResult::complete);
    EXPECT_EQ(text, "abcd");
    EXPECT_EQ(source.line_number(), 2);
  }
}

TEST(FormattedRead, EndOfTheInput) {
  {  // a last line without LF reads normally; the next read meets the end, the one after fails
    InputSource source = make_memory_source("  1\n  2", "F");
    EXPECT_EQ(values_of<std::int16_t>(source, "40I3", 1)[0], 1);
    EXPECT_EQ(values_of<std::int16_t>(source, "40I3", 2)[0], 2);
    // The first read that finds no line left reports the end as a result and stores nothing. The
    // source remembers this, and the next read below is an error.
    EXPECT_EQ(values_of<std::int16_t>(source, "40I3", 1, ReadResult::end_of_file)[0], 99);
    const std::optional<RunError> error = saotables::testing::run_error_of([&] {
      // The read throws before values_of compares the result, so its default expectation of a
      // complete read plays no part.
      values_of<std::int16_t>(source, "40I3", 1);
    });
    ASSERT_TRUE(error.has_value()) << "no error";
    EXPECT_EQ(error->number, 6405);
    EXPECT_EQ(error->file, "F");
    // No line is at fault when reading past the end, so the location is the file name alone.
    EXPECT_EQ(error->location, "F");
  }
  {  // an empty source, and a text read at the end
    InputSource source = make_memory_source("", "F");
    EXPECT_EQ(text_of(source, "A", 3, 1, ReadResult::end_of_file), "???");
  }
  {  // a line that ends early in the middle of a group is no end of the input
    InputSource source = make_memory_source("  7", "F");
    // The single line has three columns. It still gives a complete read: the 7 becomes 0.007
    // through the three implied decimals, and the two missing fields are 0.
    const auto v = values_of<float>(source, "16F7.3", 3);
    EXPECT_EQ(v[0], 0.007F);
    EXPECT_EQ(v[2], 0.0F);
  }
}

TEST(FormattedRead, FieldsBeyondTheItemsAreReadAndCheckedAndDropped) {
  std::string text = "  1  2  3\r\n  4  5\r\n  6\r\n";
  {
    InputSource source = make_memory_source(text, "F");
    // Five fields are counted over two lines and the first two are stored. The read after it must
    // therefore find the 6 on the third line.
    const auto v = values_of<std::int16_t>(source, "3I3", 5, ReadResult::complete, 2);
    EXPECT_EQ(v, (std::vector<std::int16_t>{1, 2}));
    EXPECT_EQ(values_of<std::int16_t>(source, "3I3", 1)[0], 6);
  }
  {
    text[16] = 'x';
    InputSource source = make_memory_source(text, "F");
    const std::optional<RunError> error = saotables::testing::run_error_of([&] {
      values_of<std::int16_t>(source, "3I3", 5, ReadResult::complete, 2);
    });
    ASSERT_TRUE(error.has_value()) << "no error";
    EXPECT_EQ(error->number, 6101);
    EXPECT_EQ(error->location, "F line 2 column 4");
  }
}

TEST(FormattedRead, ErrorNamesTheFileLineAndColumnWhereTheFieldStarts) {
  struct Case {
    const char* format;
    std::string text;
    int number;
    const char* location;
  };
  const std::vector<Case> cases{
      {"40I3", "  1  2\r\n  3  x  5\r\n", 6101, "DATA.SAO line 2 column 4"},
      {"40I6", "1,2,99999,\r\n", 6100, "DATA.SAO line 1 column 5"},
      {"120Z1", "0503G12\r\n", 6510, "DATA.SAO line 1 column 5"},
      {"16F7.3", "  1.000 1.2.3\r\n", 6103, "DATA.SAO line 1 column 8"},
      {"16F7.3", "\r\n\r\n\r\n..", 6102, "DATA.SAO line 4 column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    InputSource source = make_memory_source(c.text, "DATA.SAO");
    std::vector<std::int16_t> integers(60, 77);
    std::vector<float> reals(60, 77.0F);
    const InputFormat format = parse_input_format(c.format);
    const std::optional<RunError> error = saotables::testing::run_error_of([&] {
      // The item type must match the descriptor, as reading a real field into integers is a
      // programming error and would throw something other than a RunError.
      if (format.descriptors[0].edit == InputEdit::real) {
        read_formatted(source, format, std::span(reals), 60);
      } else {
        // 60 items are more than one line of 40I3 holds, which takes that read on to the faulty
        // second line.
        read_formatted(source, format, std::span(integers), 60);
      }
    });
    ASSERT_TRUE(error.has_value()) << "no error";
    EXPECT_EQ(error->number, c.number);
    EXPECT_EQ(error->operation, "READ");
    EXPECT_EQ(error->file, "DATA.SAO");
    EXPECT_EQ(error->location, c.location);
    EXPECT_EQ(error->message, error_text(c.number));
  }
  {  // nothing is stored for the failing field; the fields before it are
    InputSource source = make_memory_source("  1  2 x3\r\n", "F");
    std::vector<std::int16_t> items(3, 77);
    EXPECT_THROW(read_formatted(source, parse_input_format("3I3"), std::span(items), 3), RunError);
    // The 77 shows that the failing item keeps its old value, so after an error a caller may find
    // the items partly overwritten.
    EXPECT_EQ(items, (std::vector<std::int16_t>{1, 2, 77}));
  }
}

TEST(InputFormat, NotationsInUse) {
  const InputFormat e = parse_input_format("6E20.12E2");
  // Counts the descriptors of the format and not their repeats: 6E20.12E2 is one descriptor with
  // repeat 6.
  EXPECT_EQ(e.count, 1);
  EXPECT_EQ(e.descriptors[0].edit, InputEdit::real);
  EXPECT_EQ(e.descriptors[0].repeat, 6);
  EXPECT_EQ(e.descriptors[0].width, 20);
  EXPECT_EQ(e.descriptors[0].decimals, 12);
  const InputFormat a = parse_input_format("A");
  EXPECT_EQ(a.descriptors[0].edit, InputEdit::text);
  // Width 0 stands for an A without a width, where the length of the item decides.
  EXPECT_EQ(a.descriptors[0].width, 0);
  EXPECT_EQ(parse_input_format("120Z1").descriptors[0].edit, InputEdit::hex);
  const InputFormat two = parse_input_format("I2,3F8.3");
  EXPECT_EQ(two.count, 2);
  EXPECT_EQ(two.descriptors[1].repeat, 3);
  // Incomplete descriptors, a repeat of 0, an unknown letter, a trailing comma and five
  // descriptors in a row are refused. They throw std::logic_error because a format comes from the
  // program and not from the data that is read.
  for (const char* bad : {"", "40", "I", "F7", "0I3", "40X3", "I3,", "E9.4E", "A1,A1,A1,A1,A1"}) {
    EXPECT_THROW(parse_input_format(bad), std::logic_error) << bad;
  }
}

TEST(FormattedRead, MixedFormatStartsAgainOnANewLine) {
  InputSource source = make_memory_source(" 1 2  25 7\r\n 4\r\n", "F");
  std::vector<float> reals(4);
  std::vector<std::int16_t> integers(4);
  // I descriptors are for integer items only: a mismatch is a programming error
  EXPECT_THROW(read_formatted(source, parse_input_format("I2,F5.1"), std::span(reals), 1),
               std::logic_error);
  // The refused read above has not used up the line, so this one still starts at the first. It
  // reads 1 and 2 in two columns each and 25 in four. The format is then at its end, so the 7 is
  // skipped and the fourth item is the 4 on the next line, again read with I2.
  EXPECT_EQ(read_formatted(source, parse_input_format("2I2,I4"), std::span(integers), 4),
            ReadResult::complete);
  EXPECT_EQ(integers, (std::vector<std::int16_t>{1, 2, 25, 4}));
}

}  // namespace
}  // namespace saotables
