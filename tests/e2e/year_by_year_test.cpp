// A station's archive tabulated a year at a time: the soundings of 31 December from 23:55 on
// count for 1 January 00 UT of the next year, and a run over each month of the year does not
// write a January of those few soundings, which would replace the complete January written
// by the next year's run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/project_paths.hpp"
#include "support/run_binary.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::ProgramRun;
using testing::run_piped;
using testing::WorkDir;

const std::filesystem::path kGenerator = testing::kProgramDir / "sao_generator";

TEST(YearByYear, AMonthOfCarriedOverSoundingsAloneIsNotWrittenByEachMonth) {
  if (!std::filesystem::exists(kGenerator)) GTEST_SKIP() << "sao_generator is not built";
  WorkDir dir;
  // December 2021 at five minutes, whose last day ends with soundings at 23:55 and later.
  const std::string command = "'" + kGenerator.string() +
                              "' --year 2021 --month 12 --cadence 5 -o '" +
                              (dir.path / "2021.sao").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  dir.write("2022-01.txt", "January 2022 as the next year's run wrote it\r\n");
  const ProgramRun each = run_piped(
      dir.str(), "", {"--each-month", "-o", "{year}-{month}.txt", "--export", "ex", "2021.sao"});
  EXPECT_EQ(each.status, 0) << each.error;
  EXPECT_NE(each.error.find("2022-01 not written: its only soundings are from 23:55 on the last "
                            "day of 2021-12, which count for its first day\r\n"),
            std::string::npos)
      << each.error;
  EXPECT_EQ(dir.read("2022-01.txt"), "January 2022 as the next year's run wrote it\r\n");
  EXPECT_TRUE(dir.exists("2021-12.txt"));
  EXPECT_FALSE(dir.exists("ex/2022-01"));
  EXPECT_EQ(dir.read("ex/index.html").find("2022-01"), std::string::npos);
  // Without {year} the one month is no second month in one file.
  const ProgramRun no_year =
      run_piped(dir.str(), "", {"-q", "--each-month", "-o", "m-{month}.txt", "2021.sao"});
  EXPECT_EQ(no_year.status, 0) << no_year.error;
  // The month chosen is tabulated from what it is given.
  const ProgramRun chosen =
      run_piped(dir.str(), "", {"-q", "--month", "2022-01", "-o", "chosen.txt", "2021.sao"});
  EXPECT_EQ(chosen.status, 0) << chosen.error;
  EXPECT_TRUE(dir.exists("chosen.txt"));
}

}  // namespace
}  // namespace saotables
