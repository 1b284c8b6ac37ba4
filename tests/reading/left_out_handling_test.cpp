// How a reading a person asked for treats its inputs: a file that ends inside a record is
// always named, and left out only with keep_going; an input that fails is told and left out
// with keep_going, and ends the reading without it (no handler); files that are plainly not
// SAO are refused.
#include "reading/left_out_handling.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/work_dir.hpp"

namespace saotables {
namespace {

TEST(LeftOutHandling, ACutFileIsNamedAndAFailedInputToldAndLeftOutOnlyWithKeepGoing) {
  testing::WorkDir dir;
  dir.write("a.sao", "");
  dir.write("b.sao", "");
  const MonthInputs inputs = open_month_inputs({dir.str() + "/a.sao", dir.str() + "/b.sao"},
                                               InputDash::file_name);
  const RunError failure =
      make_error(kErrorInvalidInteger, "READ", dir.str() + "/b.sao", dir.str() + "/b.sao line 7");
  for (const bool keep_going : {false, true}) {
    SCOPED_TRACE(keep_going);
    std::vector<std::string> told;
    LeftOutTelling telling;
    telling.cut = [&told](const std::string& notice) { told.push_back("cut: " + notice); };
    telling.failed = [&told](const RunError& error) { told.push_back("failed: " + error.file); };
    telling.left_out = [&told](std::size_t input, const LeftOutInput& left_out) {
      told.push_back("left out " + std::to_string(input) + ": " + left_out_place(left_out) +
                     ", " + left_out.report);
    };
    const InputHandling handling = left_out_handling(inputs, keep_going, telling);
    EXPECT_EQ(handling.foreign, ForeignFiles::refused);
    handling.cut(0, 12);
    EXPECT_EQ(static_cast<bool>(handling.left_out), keep_going);
    if (handling.left_out) handling.left_out(1, failure);
    const std::string a = dir.str() + "/a.sao";
    const std::string b = dir.str() + "/b.sao";
    std::vector<std::string> expected{"cut: " + cut_notice(a, 12)};
    if (keep_going) {
      expected.insert(expected.end(), {"left out 0: " + a + " line 12, ends inside a record",
                                       "failed: " + b,
                                       "left out 1: " + b + " line 7, invalid INTEGER"});
    }
    EXPECT_EQ(told, expected);
    EXPECT_EQ(first_opening(keep_going),
              keep_going ? FirstOpening::left_to_reading : FirstOpening::ends_the_run);
  }
}

}  // namespace
}  // namespace saotables
