// The inputs left out: each as its report names it, the first few kept, all of them counted.
#include "core/left_out_inputs.hpp"

#include <gtest/gtest.h>

#include <string>

namespace saotables {
namespace {

TEST(LeftOutInputs, AnInputIsTakenFromItsReport) {
  struct Case {
    RunError error;
    long line;
    long column;
  };
  const Case cases[] = {
      {make_error(kErrorInvalidInteger, "READ", "a b.SAO", "a b.SAO line 12 column 4"), 12, 4},
      {make_error(kErrorNotSao, "READ", "x.sao", "x.sao line 1"), 1, 0},
      {make_error(kErrorAccessNotAllowed, "OPEN", "y.sao", "y.sao"), 0, 0},
      {make_error(kErrorGzipDamaged, "READ", "z.sao.gz", "z.sao.gz line x"), 0, 0},
      {make_error(kErrorGzipDamaged, "READ", "line 3", "other line 3"), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.location);
    const LeftOutInput input = left_out_input(c.error);
    EXPECT_EQ(input.file, c.error.file);
    EXPECT_EQ(input.line, c.line);
    EXPECT_EQ(input.column, c.column);
    EXPECT_EQ(input.number, c.error.number);
    EXPECT_EQ(input.report, c.error.message);
  }
}

TEST(LeftOutInputs, AMillionAreCountedAndTheFirstTenKept) {
  LeftOutInputs inputs;
  EXPECT_EQ(left_out_summary(inputs), "");
  add_left_out(inputs, {"TR169/2020/095/x.SAO", 12, 1, kErrorInvalidInteger, "invalid INTEGER"});
  EXPECT_EQ(left_out_summary(inputs),
            "1 input left out in part or whole (first: TR169/2020/095/x.SAO line 12)");
  // Starts at 1 because the TR169 input is already counted: the total comes to 1,000,000, and f1
  // to f9 fill the places left after it.
  for (int i = 1; i < 1'000'000; ++i) add_left_out(inputs, {"f" + std::to_string(i), 0, 0, 0, ""});
  EXPECT_EQ(inputs.count, 1'000'000U);
  ASSERT_EQ(inputs.first.size(), kNamedLeftOut);
  EXPECT_EQ(inputs.first.back().file, "f9");
  EXPECT_EQ(left_out_summary(inputs),
            "1000000 inputs left out in part or whole (first: TR169/2020/095/x.SAO line 12)");
  LeftOutInputs run;
  add_left_out(run, {"g.sao", 0, 0, 0, ""});
  // Joining lists adds the whole count, 1 + 1,000,000, while the kept inputs stay capped and the
  // receiving list's own come first.
  add_left_out(run, inputs);
  EXPECT_EQ(run.count, 1'000'001U);
  EXPECT_EQ(run.first.front().file, "g.sao");
  EXPECT_EQ(run.first.size(), kNamedLeftOut);
  EXPECT_EQ(left_out_summary(run), "1000001 inputs left out in part or whole (first: g.sao)");
}

}  // namespace
}  // namespace saotables
