// The quick check of fields whose values are dropped, against the full field reader: a field
// the check accepts must be one the reader accepts, on tricky fields and on many seeded random
// ones; and a read whose values are dropped must end exactly as the same read storing them
// (the same result, or the same error at the same line and column).
#include "sao/field_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/run_error.hpp"
#include "sao/field_values.hpp"
#include "sao/formatted_read.hpp"
#include "support/run_error_of.hpp"

namespace saotables {
namespace {

// The kinds and widths of numeric fields the layouts use, and some beyond them.
struct Kind {
  // The repeat count in front is the number of fields on a line:
  // DroppedValuesAreReadExactlyAsStoredOnes takes it from here with atoi. The members below must
  // agree with the text, since fields are made from them but read by this format.
  const char* format;  // one descriptor, as a layout writes it
  InputEdit edit;
  int width;
  int decimals;
  // Zero marks a fixed-point kind. Above zero, written_field mostly writes exponent forms with
  // this many exponent digits.
  int exponent_digits = 0;
};
const std::vector<Kind>& kinds() {
  // Repeat count times width stays within 120 columns for these kinds: 15F8.3 fills 120, 16F7.3
  // fills 112.
  static const std::vector<Kind> all{
      {"120I1", InputEdit::integer, 1, 0},     {"60I2", InputEdit::integer, 2, 0},
      {"40I3", InputEdit::integer, 3, 0},      {"20I6", InputEdit::integer, 6, 0},
      {"20F6.3", InputEdit::real, 6, 3},       {"16F7.3", InputEdit::real, 7, 3},
      {"15F8.3", InputEdit::real, 8, 3},       {"15E8.3E1", InputEdit::real, 8, 3, 1},
      {"13E9.4E1", InputEdit::real, 9, 4, 1},     {"10E11.6E1", InputEdit::real, 11, 6, 1},
      {"6E20.12E2", InputEdit::real, 20, 12, 2},  {"3F40.2", InputEdit::real, 40, 2},
  };
  return all;
}

// The full reader's verdict on one field: 0, or its error number.
int full_reader_error(const std::string& field, const Kind& kind) {
  // The value itself is dropped and just the verdict returned. The reader gets the exact bounds of
  // the field, and of the kind only edit and decimals are used here.
  const char* first = field.data();
  const char* last = first + field.size();
  if (kind.edit == InputEdit::integer) {
    std::int16_t value = 0;
    return integer_field_value(first, last, value);
  }
  float value = 0.0F;
  return real_field_value(first, last, kind.decimals, value);
}

// A false result does not mean a faulty field, only that the check does not vouch for it and the
// full reader has to decide.
bool accepted(const std::string& field, InputEdit edit) {
  return check_field(field.data(), field.data() + field.size(), edit) == FieldCheck::accepted;
}

TEST(FieldCheck, AcceptsTheCommonShapesAndHandsTheRestToTheFullReader) {
  struct Case {
    InputEdit edit;
    std::string field;
    bool quick;  // accepted by the quick check
  };
  const InputEdit I = InputEdit::integer;
  const InputEdit R = InputEdit::real;
  // The false entries include fields with proper values: 32767 fits 16 bits and 3.402823E+38 fits
  // a float, yet both are left to the full reader. The exponent's length counts as well as its
  // size: 1E-999 is accepted and 1E-9999 is not.
  const std::vector<Case> cases{
      {I, "  7", true},       {I, " -5", true},        {I, "+12", true},
      {I, "0-5", true},       {I, "   ", true},        {I, "1 2", true},
      {I, "\t 9", true},      {I, "9999", true},       {I, "-9999", true},
      {I, "32767", false},    {I, "99999", false},     {I, "5-", false},
      {I, "--5", false},      {I, "1.0", false},       {I, "#F", false},
      {I, "16#F", false},     {I, "x", false},         {I, "- 5", true},
      {R, "9999.000", true},  {R, "   3.350", true},   {R, " -0.684", true},
      {R, "-.889", true},     {R, "   .", true},       {R, "      ", true},
      {R, "00-1.5", true},    {R, "1 . 5", true},      {R, "12345678", true},
      {R, "1.2.3", false},    {R, "..", false},        {R, ".-5", true},
      {R, "1.5-", false},     {R, "+-1", true},        {R, "1,5", false},
      {R, "0.787000E+0", true}, {R, "-.889000E+2", true}, {R, "1.5e-9", true},
      {R, "1.5D+3", true},    {R, "1.5d3", true},      {R, "1.5+3", true},
      {R, "1.5-3", true},     {R, "E5", true},         {R, "1.5E 2", true},
      {R, "  0.645999500000E+04", true},  {R, " -0.271194865309E+13", true},
      {R, "1.5E", false},     {R, "1.5E+", false},     {R, "1.5E+3.", false},
      {R, "1.5EE3", false},   {R, "1.5E3E", false},    {R, "1.5X3", false},
      {R, "9.9E+38", false},  {R, "99E+37", false},    {R, "1E+37", true},
      {R, "1E-999", true},    {R, "1E+9999", false},   {R, "1E-9999", false},
      {R, "3.402823E+38", false},
  };
  // The empty format and zero width do no harm here, as full_reader_error looks at neither.
  const Kind integer_kind{"", I, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.field + "\"");
    EXPECT_EQ(accepted(c.field, c.edit), c.quick);
    // The promise runs one way: an accepted field must be readable, while a refused one may be
    // either, so nothing is asked of the full reader for it.
    if (c.quick) {
      const Kind kind = c.edit == I ? integer_kind : Kind{"", R, 0, 3};
      EXPECT_EQ(full_reader_error(c.field, kind), 0);
    }
  }
  // Hex and text fields are not for this check, even when, like 0503, they consist of decimal
  // digits.
  EXPECT_FALSE(accepted("0503", InputEdit::hex));
  EXPECT_FALSE(accepted("abc", InputEdit::text));
}

// A number from 0 to n - 1. n must be at least 1, because n - 1 would wrap around for 0.
std::size_t below(std::mt19937& random, std::size_t n) {
  return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
}

// A well-formed field as writers give them: right-justified digits, fixed-point reals, and
// exponent forms 0.ddddE+e (or -.ddddE-e where the width is short of the zero).
std::string written_field(const Kind& kind, std::mt19937& random) {
  const auto width = static_cast<std::size_t>(kind.width);
  char text[96];
  // Dividing by a power of two from 1 to 2^19 spreads the sizes, so that small values turn up as
  // well as those in the thousands.
  const double value = std::uniform_real_distribution<double>(-1e4, 1e4)(random) /
                       static_cast<double>(std::size_t{1} << below(random, 20));
  if (kind.edit == InputEdit::integer) {
    // The remainder keeps the number near the width: for width 2 the limit is 31, giving -30 to
    // 30. A value such as -30 is still a column too wide and loses its last digit in the resize
    // below.
    const auto limit = static_cast<long>(std::pow(10, kind.width - 1) * 3 + 1);
    std::snprintf(text, sizeof text, "%*ld", kind.width, static_cast<long>(value) % limit);
  } else if (kind.exponent_digits > 0 && below(random, 3) != 0) {
    // Two times in three a kind with exponent digits gets this form. It is built by hand because
    // printf writes at least two exponent digits, and E8.3E1 has room for one.
    std::string shape = below(random, 2) == 0 ? "-0." : "0.";
    for (int i = 0; i < kind.decimals; ++i) shape += static_cast<char>('0' + below(random, 10));
    shape += below(random, 2) == 0 ? "E-" : "E+";
    for (int i = 0; i < kind.exponent_digits; ++i) {
      shape += static_cast<char>('0' + below(random, 10));
    }
    // For E8.3E1 the text -0.123E+4 has 9 characters, so the zero goes and -.123E+4 fills the 8
    // columns. E20.12E2 needs 19 at most and keeps its zero.
    if (shape.size() > width && shape[0] == '-') shape.erase(1, 1);
    std::snprintf(text, sizeof text, "%*s", kind.width, shape.c_str());
  } else if (kind.decimals + 6 <= kind.width && below(random, 2) == 0) {
    // Just the two wide kinds, E20.12E2 and F40.2, have room for printf's form, which needs
    // decimals + 6 columns without a sign. The scale runs from 1E-40 to 1E+39, so some of the
    // values are too large for a float and give faulty fields.
    const double scale = std::pow(10.0, static_cast<double>(below(random, 80)) - 40.0);
    std::snprintf(text, sizeof text, "%*.*E", kind.width, kind.decimals, value * scale);
  } else {
    std::snprintf(text, sizeof text, "%*.*f", kind.width, kind.decimals, value);
  }
  std::string field = text;
  // The printf calls above pad to the width, so this can only cut: -1234.567 becomes -1234. in an
  // F6.3 field. Callers rely on the exact width, since fields are joined without separators.
  field.resize(width, ' ');
  return field;
}

// A random field of the kind: a written one, a written one with a byte or two changed, or
// bytes from the characters that matter to the reader.
std::string random_field(const Kind& kind, std::mt19937& random) {
  static const std::string alphabet = " \t0123456789.+-EeDd#,\rAz";
  // Styles 0 to 2 are also the number of bytes changed in a written field; style 3 makes up the
  // whole field from the alphabet.
  const std::size_t style = below(random, 4);
  if (style == 3) {
    std::string field;
    for (int i = 0; i < kind.width; ++i) field += alphabet[below(random, alphabet.size())];
    return field;
  }
  std::string field = written_field(kind, random);
  for (std::size_t changes = style; changes > 0; --changes) {
    // Two changes may fall on the same byte, or put back the character that was there, so a
    // changed field can still be well formed.
    field[below(random, field.size())] = alphabet[below(random, alphabet.size())];
  }
  return field;
}

TEST(FieldCheck, RandomFieldsTheCheckAcceptsAreFieldsTheFullReaderAccepts) {
  std::mt19937 random(20240611);
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.format);
    // The two counters keep the test from passing emptily: a check that refused everything would
    // never reach the comparisons in the loop.
    int quick = 0;
    int quick_values = 0;
    for (int n = 0; n < 20000; ++n) {
      const std::string field = random_field(kind, random);
      if (kind.edit == InputEdit::real) {
        float quick_value = 0.0F;
        if (quick_real_value(field.data(), field.data() + field.size(), kind.decimals,
                             quick_value) == FieldCheck::accepted) {
          ++quick_values;
          float value = 0.0F;
          ASSERT_EQ(real_field_value(field.data(), field.data() + field.size(), kind.decimals,
                                     value),
                    0)
              << "\"" << field << "\"";
          // Comparing the bits also tells -0 from +0, which == on floats would treat as equal.
          ASSERT_EQ(std::bit_cast<std::uint32_t>(quick_value), std::bit_cast<std::uint32_t>(value))
              << "\"" << field << "\"";
        }
      }
      if (!accepted(field, kind.edit)) continue;
      ++quick;
      ASSERT_EQ(full_reader_error(field, kind), 0) << "\"" << field << "\"";
    }
    EXPECT_GT(quick, 1000);  // the common shapes do take the quick way
    // Exponent kinds are left out because quick_real_value hands fields with an exponent letter to
    // the full reader, and those are the larger part of what such kinds write.
    if (kind.edit == InputEdit::real && kind.exponent_digits == 0) {
      EXPECT_GT(quick_values, 1000);  // and so do common reals whose values are kept
    }
  }
}

TEST(FieldCheck, QuickRealValuesAreTheFieldReadersValues) {
  struct Case {
    std::string field;
    int decimals;
    bool quick;
  };
  // The digits, taken as one integer, must be small enough for a float to hold exactly: 16777215
  // is 2^24 - 1 and is taken, 16777216 is not. "  12" with 11 decimals is refused for its scale,
  // not its digits. Refused fields need not be faulty: 1.5E2 is a proper real.
  const std::vector<Case> cases{
      {"9999.000", 3, true}, {"   1.150", 3, true},   {"  -0.684", 3, true},
      {"   -.5  ", 3, true}, {"  12    ", 3, true},   {"      ", 3, true},
      {"  -   ", 3, true},   {"0.000001", 3, true},   {"123456789", 3, false},
      {"16777216", 0, false}, {"16777215", 0, true},  {"1234567890", 3, false},
      {"1 2.5", 3, false},   {"1.5E2", 3, false},     {"1..5", 3, false},
      {"0.12345678901", 3, false}, {"  12", 11, false}, {"+7.25", 3, true},
      {"0-5", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.field + "\"");
    float quick_value = 0.0F;
    const char* first = c.field.data();
    const char* last = first + c.field.size();
    ASSERT_EQ(quick_real_value(first, last, c.decimals, quick_value) == FieldCheck::accepted,
              c.quick);
    if (!c.quick) continue;
    // Starting at 1 while quick_value starts at 0 makes a blank field a real test: if neither
    // function stored its zero, the two values would differ.
    float value = 1.0F;
    ASSERT_EQ(real_field_value(first, last, c.decimals, value), 0);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(quick_value), std::bit_cast<std::uint32_t>(value));
  }
}

// How a read ended: its result, or its error; and the line it left the source on.
struct ReadEnd {
  // Stays empty when the read throws, so an error cannot be mistaken for a result.
  std::optional<ReadResult> result;
  int error = 0;
  std::string location;
  // Compared along with the rest, so a read that drops its values must also leave the source on
  // the same line for whatever is read next.
  long line_number = 0;
  bool operator==(const ReadEnd&) const = default;
};

ReadEnd read_end(const std::string& text, const Kind& kind, int count, bool store) {
  InputSource source = make_memory_source(text, "DATA.SAO");
  const InputFormat format = parse_input_format(kind.format);
  // Without store both vectors are empty, and the empty span is what makes the reader drop the
  // values. The count passed on stays the same, so just as many fields are gone through.
  std::vector<std::int16_t> integers(store ? static_cast<std::size_t>(count) : 0);
  std::vector<float> reals(integers.size());
  ReadEnd end;
  const std::optional<RunError> error = saotables::testing::run_error_of([&] {
    end.result = kind.edit == InputEdit::integer
                     ? read_formatted(source, format, std::span(integers), count)
                     : read_formatted(source, format, std::span(reals), count);
  });
  if (error) {
    end.error = error->number;
    end.location = error->location;
  }
  // Taken after a failed read too, since run_error_of has caught the error by then.
  end.line_number = source.line_number();
  return end;
}

TEST(FieldCheck, DroppedValuesAreReadExactlyAsStoredOnes) {
  std::mt19937 random(7);
  // Hides the function of the same name within this test and works in int, like the counts here.
  // The field makers called below still use the outer one, with the same generator.
  auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.format);
    // atoi stops at the descriptor's letter, so 15E8.3E1 gives 15.
    const int per_line = std::atoi(kind.format);
    int errors = 0;
    for (int n = 0; n < 400; ++n) {
      // Up to three full lines, so that reads cross line ends and often stop partway through a
      // line.
      const int count = 1 + below(per_line * 3);
      std::string text;
      // Written fields throughout, with one random field among them or many.
      const bool written = below(2) == 0;
      // Counted from 1, like i below. If the odd field comes out faulty, its error must be placed
      // at the same line and column by both reads.
      const int odd_one = 1 + below(count);
      for (int i = 1; i <= count; ++i) {
        std::string field = random_field(kind, random);
        if (written && i != odd_one) field = written_field(kind, random);
        if (!written && below(3) != 0) {  // mostly fields without faults
          // A comma or CR is refused here even where the full reader accepts the field, so the
          // fields left in are plain ones for the line they stand on.
          while (full_reader_error(field, kind) != 0 || field.find_first_of(",\r") != field.npos) {
            field = random_field(kind, random);
          }
        }
        text += field;
        if (i % per_line == 0 || i == count) {
          if (below(8) == 0) {  // a line short of its last columns
            // Takes 0 to 3 characters, but no more than there are. When the last line holds a
            // single one-column field, a cut of 3 removes the line end before it too.
            const auto cut = std::min(text.size(), static_cast<std::size_t>(below(4)));
            text.resize(text.size() - cut);
          }
          text += below(2) == 0 ? "\r\n" : "\n";
        }
      }
      if (below(10) == 0) {  // the input ends anywhere
        // Any length from nothing to the whole text, so the input may stop inside a field, inside
        // a CR LF pair or not early at all.
        text.resize(static_cast<std::size_t>(below(static_cast<int>(text.size()) + 1)));
      }
      SCOPED_TRACE(text);
      const ReadEnd stored = read_end(text, kind, count, true);
      ASSERT_EQ(read_end(text, kind, count, false), stored);
      // Counted to show that the comparison covers failing reads and not just complete ones.
      if (stored.error != 0) ++errors;
    }
    EXPECT_GT(errors, 10);  // faults were met as well
  }
}

TEST(FieldCheck, WholeRunsOfFieldsOnALine) {
  // Four fields of 8 columns with nothing between them: the third, "  -0.684", runs straight into
  // 9999.000, and the columns alone divide them.
  const std::string line = "9999.000   3.350  -0.6849999.000";
  const char* at = line.data();
  const char* end = at + line.size();
  EXPECT_TRUE(check_fields(at, end, InputEdit::real, 8, 4));
  // A run of no fields has nothing to refuse, so it is accepted.
  EXPECT_TRUE(check_fields(at, end, InputEdit::real, 8, 0));
  EXPECT_FALSE(check_fields(at, end - 1, InputEdit::real, 8, 4));  // the last field is cut short
  EXPECT_FALSE(check_fields(at, end, InputEdit::hex, 8, 4));
  std::string with_cr = line;
  // Index 31 is the last column of the fourth field. A CR inside the run means the line ends
  // before its fields do, so the run has to be refused.
  with_cr[31] = '\r';
  EXPECT_FALSE(
      check_fields(with_cr.data(), with_cr.data() + with_cr.size(), InputEdit::real, 8, 4));
  const std::string integers(120, '7');
  EXPECT_TRUE(check_fields(integers.data(), integers.data() + 120, InputEdit::integer, 3, 40));
  EXPECT_TRUE(check_fields(integers.data(), integers.data() + 2, InputEdit::integer, 2, 1));
}

TEST(FieldCheck, WholeRunsOfExponentFields) {
  struct Case {
    std::string line;  // three fields of 11 columns
    bool quick;
  };
  // The first two fields stay 0.787000E+0 and -.889000E+2, and the third carries the variation. A
  // true entry covers the whole run, so one bad field is enough to make it false.
  const std::vector<Case> cases{
      {"0.787000E+0-.889000E+20.294000E+2", true},
      {"0.787000E+0-.889000E+20.294000E-9", true},
      {"0.787000E+0-.889000E+20.294000E 2", true},
      {"0.787000E+0-.889000E+20.294000E+ ", false},  // no exponent digit
      {"0.787000E+0-.889000E+20.294000E+.", false},
      {"0.787000E+0-.889000E+20.2940E0E+2", false},  // two letters
      {"0.787000E+0-.889000E+2.0.29400E+2", false},  // two points
      {"0.787000E+0-.889000E+20.29400-E+2", false},  // a sign inside the mantissa
      {"0.787000E+0-.889000E+20.294000D+2", true},   // D: field by field
      {"0.787000E+0-.889000E+2 0.29400E+2", true},   // the letter elsewhere: field by field
      {"0.787000E+0-.889000E+20.29400E+-2", false},
      {"0.787000E+0-.889000E+2 0.2940E+3 ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Guards the table itself: a line one character off would shift the columns and test other
    // fields than those meant.
    ASSERT_EQ(c.line.size(), 33U);
    const char* at = c.line.data();
    EXPECT_EQ(check_fields(at, at + c.line.size(), InputEdit::real, 11, 3), c.quick);
    bool readable = true;
    for (int i = 0; i < 3; ++i) {
      float value = 0.0F;
      readable = readable && real_field_value(at + 11 * i, at + 11 * (i + 1), 6, value) == 0;
    }
    // Stricter than the tables above: for these lines the check must agree with the full reader
    // both ways, refusing a run exactly when one of its fields is unreadable.
    EXPECT_EQ(readable, c.quick);
  }
  const std::string wide = "  0.645999500000E+04 -0.271194865309E+37  0.837021189226E+22";
  EXPECT_TRUE(check_fields(wide.data(), wide.data() + wide.size(), InputEdit::real, 20, 3));
  // The middle value is about 2.7E+38, still below the float maximum of about 3.4E+38. The check
  // refuses near the limit and leaves the exact decision to the full reader.
  const std::string huge = "  0.645999500000E+04 -0.271194865309E+39  0.837021189226E+09";
  EXPECT_FALSE(check_fields(huge.data(), huge.data() + huge.size(), InputEdit::real, 20, 3));
  // Two exponent columns after the sign: a blank for the tens, and negative exponents.
  for (const std::string line : {"  0.645999500000E+ 4 -0.271194865309E-99  0.837021189226E-05",
                                 "  0.645999500000E+22 -0.271194865309E+ 0  0.837021189226E-38"}) {
    // A blank in the tens column leaves the units digit, so "E+ 4" is 4. Values too small for a
    // float, such as the one with E-99, do not make the check refuse.
    EXPECT_TRUE(check_fields(line.data(), line.data() + line.size(), InputEdit::real, 20, 3));
  }
  // Here the middle value, about 2.7E+39, is beyond the range of a float, and the blank in the
  // first exponent must not hide that.
  const std::string too_far = "  0.645999500000E+ 4 -0.271194865309E+40  0.837021189226E-05";
  EXPECT_FALSE(check_fields(too_far.data(), too_far.data() + too_far.size(), InputEdit::real, 20,
                            3));
}

}  // namespace
}  // namespace saotables
