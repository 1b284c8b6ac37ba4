// Runs of fields converted many at a time, against the field reader taken field by field: the
// vector path and the plain one accept the same runs, and every value they give is the field
// reader's, bit for bit; on chosen lines and on many seeded random ones.
#include "sao/field_runs.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sao/field_values.hpp"

namespace saotables {
namespace {

// What the run routines make of `count` fields of `width` at the start of `line`.
struct RunOutcome {
  bool vector_accepts = false;
  bool plain_accepts = false;
  bool same_values = true;      // the two paths' values agree, bit for bit, where both accept
  bool reader_values = true;    // the values are the field reader's, where a path accepts
};

std::int16_t reader_value(const char* field, int width, std::int16_t) {
  std::int16_t value = -1;
  return integer_field_value(field, field + width, value) == 0 ? value : std::int16_t{-1};
}
float reader_value(const char* field, int width, float) {
  float value = -1.0F;
  return real_field_value(field, field + width, 0, value) == 0 ? value : -1.0F;
}

template <typename Value, typename Run>
RunOutcome run_outcome(const std::string& line, int width, Run vector_run, Run plain_run) {
  const auto count = static_cast<int>(line.size()) / width;
  // The fields alone, in a buffer of their exact size, so that a read past them is seen.
  const std::vector<char> fields(line.begin(), line.begin() + count * width);
  std::vector<Value> by_vector(static_cast<std::size_t>(count));
  std::vector<Value> by_plain(static_cast<std::size_t>(count));
  RunOutcome outcome;
  outcome.vector_accepts = vector_run(fields.data(), width, count, by_vector.data());
  outcome.plain_accepts = plain_run(fields.data(), width, count, by_plain.data());
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const Value expected = reader_value(fields.data() + i * width, width, Value{});
    if (outcome.vector_accepts) {
      outcome.reader_values &= std::memcmp(&by_vector[at], &expected, sizeof expected) == 0;
    }
    if (outcome.plain_accepts) {
      outcome.reader_values &= std::memcmp(&by_plain[at], &expected, sizeof expected) == 0;
    }
    if (outcome.vector_accepts && outcome.plain_accepts) {
      outcome.same_values &= std::memcmp(&by_vector[at], &by_plain[at], sizeof expected) == 0;
    }
  }
  return outcome;
}

RunOutcome integer_outcome(const std::string& line, int width) {
  return run_outcome<std::int16_t>(line, width, integer_run_values, integer_run_values_scalar);
}
RunOutcome real_outcome(const std::string& line, int width) {
  return run_outcome<float>(line, width, real_run_values, real_run_values_scalar);
}

struct RunCase {
  const char* line;
  int width;
  bool real;
  bool accepted;
};

TEST(FieldRuns, TheCommonShapesAreConvertedAndEveryOtherIsLeftToTheFieldReader) {
  const RunCase cases[] = {
      // An index line: forty I3 fields, and shorter runs that end inside a vector.
      {"  5  1 11 45  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0  "
       "0  0  0  0  0 20 20 20  0  0  0  0",
       3, false, true},
      {"999  0 12", 3, false, true},
      {"   ", 3, false, true},        // blanks only: 0
      {" \t7", 3, false, true},       // a tab is a blank
      {"1 2", 3, false, false},       // a blank after a digit: dropped by the reader, 12
      {" -1", 3, false, false},       // a sign
      {"+12", 3, false, false},
      {"1,2", 3, false, false},       // a comma cuts the field short
      {"12\r", 3, false, false},
      {"0506000010000000000000000000", 1, false, true},
      {"05 6", 1, false, true},
      {"x", 1, false, false},
      {"6048336449645020534626254624423066675253", 2, false, true},
      {" 9 8", 2, false, true},
      {"9 ", 2, false, false},
      {"1234", 4, false, false},      // wider than the runs take
      // Group 4 lines of F8.3 fields.
      {"9999.0009999.000   1.0009999.000   1.1509999.000 258.000", 8, true, true},
      {"   3.300", 8, true, true},
      {"   0.000", 8, true, true},
      {"    .000   1.000", 8, true, true},
      {"1234567.", 8, true, true},    // the point in the last column
      {".1234567", 8, true, true},    // and in the first
      {"  12.345  1.2345", 8, true, false},   // the point in another column
      {"   1.   0   1.000", 8, true, false},  // a blank after the point
      {"  -1.000", 8, true, false},   // a sign
      {"   1.0E1", 8, true, false},   // an exponent
      {"   1.000  1..000", 8, true, false},   // two points
      {"    1000", 8, true, false},   // no point: the decimals of the format apply
      {"        ", 8, true, false},
      {"   1.000", 7, true, false},   // another width
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.line);
    const RunOutcome outcome =
        c.real ? real_outcome(c.line, c.width) : integer_outcome(c.line, c.width);
    EXPECT_EQ(outcome.vector_accepts, c.accepted);
    EXPECT_EQ(outcome.plain_accepts, c.accepted);
    EXPECT_TRUE(outcome.same_values);
    EXPECT_TRUE(outcome.reader_values);
  }
}

// Random lines of the characters that matter, biased towards the common shapes so that runs
// are accepted often.
TEST(FieldRuns, RandomRunsAreAcceptedAlikeWithTheFieldReadersValues) {
  std::mt19937 random(20270103);
  const std::string rare = " \t.-+,E\rx";
  int accepted = 0;
  for (int trial = 0; trial < 60000; ++trial) {
    const bool real = trial % 2 == 1;
    const int width = real ? (trial % 10 == 1 ? 7 : 8) : 1 + trial / 2 % 3;
    const int count = 1 + static_cast<int>(random() % 40);
    const int point = static_cast<int>(random() % 8);
    std::string line;
    for (int i = 0; i < count; ++i) {
      const int blanks = static_cast<int>(random() % (width + 1));
      for (int j = 0; j < width; ++j) {
        char c = j < blanks ? ' ' : static_cast<char>('0' + random() % 10);
        if (real && j == point && random() % 16 != 0) c = '.';
        if (random() % 64 == 0) c = rare[random() % rare.size()];
        line += c;
      }
    }
    const RunOutcome outcome = real ? real_outcome(line, width) : integer_outcome(line, width);
    ASSERT_EQ(outcome.vector_accepts, outcome.plain_accepts) << '"' << line << '"';
    ASSERT_TRUE(outcome.same_values) << '"' << line << '"';
    ASSERT_TRUE(outcome.reader_values) << '"' << line << '"';
    accepted += outcome.plain_accepts ? 1 : 0;
  }
  EXPECT_GT(accepted, 10000);  // the shapes are met, not only refused
}

}  // namespace
}  // namespace saotables
