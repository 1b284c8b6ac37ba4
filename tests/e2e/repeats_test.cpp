// The same soundings twice, as archives hold them (SAO text beside its SAO-XML export, a file
// sent twice): every run counts the soundings that repeat a time stamp, and with
// --drop-repeats only the first one read is tabulated, so that the tables are those of the
// soundings once, byte for byte.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

// The generator is looked for in the same directory as the program under test, so both have to
// come from one build.
const std::filesystem::path kGenerator = testing::kProgramDir / "sao_generator";
const std::vector<std::string> kNames{"--station", "Station", "--system", "Sounder"};

struct Repeats : ::testing::Test {
  WorkDir dir;

  // GTEST_SKIP returns from SetUp at once, so without the generator no input is written and the
  // test body does not run.
  void SetUp() override {
    if (!std::filesystem::exists(kGenerator)) GTEST_SKIP() << "sao_generator is not built";
    // A month of soundings as SAO text and as SAO-XML (tests/e2e/saoxml_test.cpp holds the
    // two to the same tables), and the month after it.
    generate("--preset example --month 4", "april.sao", "april.xml");
    generate("--preset example --month 5", "may.sao", "");
  }

  // Paths stand in single quotes so that the shell keeps each one whole; the options stay unquoted
  // so that it splits them into words. An empty xml name asks for the SAO text alone.
  void generate(const std::string& options, const std::string& sao, const std::string& xml) {
    std::string command = "'" + kGenerator.string() + "' " + options + " -o '" +
                          (dir.path / sao).string() + "'";
    if (!xml.empty()) command += " --xml '" + (dir.path / xml).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // The list is taken by value: the names go in front of a copy, and a caller can change its own
  // list and run it again.
  ProgramRun run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), kNames.begin(), kNames.end());
    return run_piped(dir.str(), "", arguments);
  }
};

TEST_F(Repeats, DroppedRepeatsGiveTheTablesOfTheSoundingsOnce) {
  // The baseline, which also shows that april.sao repeats no time stamp within itself: the repeats
  // counted below come from reading the second input.
  const ProgramRun once = run({"-o", "once.txt", "april.sao"});
  ASSERT_EQ(once.status, 0) << once.error;
  EXPECT_EQ(once.error.find("repeat"), std::string::npos) << once.error;
  const ProgramRun both = run({"-o", "both.txt", "april.sao", "april.xml"});
  ASSERT_EQ(both.status, 0) << both.error;
  const std::size_t at = both.error.find(" soundings repeat a time stamp already read\r\n");
  ASSERT_NE(at, std::string::npos) << both.error;
  // The count is what stands between the last three spaces before the phrase and the phrase
  // itself. In "   1,234 soundings repeat", at is 8 and the spaces start at 0, so 8 - 0 - 3 = 5
  // characters give "1,234".
  const std::string count = both.error.substr(both.error.rfind("   ", at) + 3,
                                              at - both.error.rfind("   ", at) - 3);
  // Both orders are tried because the first sounding read is the one kept: once it is the text
  // record, once the XML one, and the tables must not differ.
  for (const std::vector<std::string>& inputs :
       {std::vector<std::string>{"april.sao", "april.xml"}, {"april.xml", "april.sao"}}) {
    SCOPED_TRACE(inputs.front());
    std::vector<std::string> arguments{"--drop-repeats", "-o", "dropped.txt", "--export", "ex"};
    arguments.insert(arguments.end(), inputs.begin(), inputs.end());
    const ProgramRun dropped = run(arguments);
    ASSERT_EQ(dropped.status, 0) << dropped.error;
    // Compared inside EXPECT_TRUE so that a failure does not print two whole table files.
    EXPECT_TRUE(dir.read("dropped.txt") == dir.read("once.txt"));
    EXPECT_TRUE(dropped.error.ends_with("   " + count + " repeated soundings left out\r\n"))
        << dropped.error;
    const nlohmann::json month = nlohmann::json::parse(dir.read("ex/month.json"));
    // The notice groups its digits with commas while the JSON holds a plain number, so "1,234"
    // becomes "1234" before the two are compared.
    std::string digits = count;
    std::erase(digits, ',');
    EXPECT_EQ(std::to_string(month.at("repeated_time_stamps").get<long long>()), digits);
  }
}

TEST_F(Repeats, RunsOverChosenMonthsCountTheRepeatsOfEachMonth) {
  ASSERT_EQ(run({"-q", "-o", "april.txt", "april.sao"}).status, 0);
  ASSERT_EQ(run({"-q", "-o", "may.txt", "may.sao"}).status, 0);
  // April repeats across the two formats, May by the same file given twice.
  const std::vector<std::string> inputs{"april.sao", "may.sao", "april.xml", "may.sao"};
  std::vector<std::string> each{"--each-month", "-o", "m/{year}-{month}.txt"};
  each.insert(each.end(), inputs.begin(), inputs.end());
  const ProgramRun counted = run(each);
  ASSERT_EQ(counted.status, 0) << counted.error;
  EXPECT_NE(counted.error.find("2005-04: "), std::string::npos) << counted.error;
  EXPECT_NE(counted.error.find("2005-05: "), std::string::npos) << counted.error;
  EXPECT_NE(counted.error.find(" soundings repeat a time stamp already read\r\n"),
            std::string::npos);

  each.insert(each.begin(), "--drop-repeats");
  // With --drop-repeats now in front, the output pattern has moved from index 2 to 3. The new
  // folder keeps these tables apart from those of the counting run.
  each[3] = "d/{year}-{month}.txt";
  const ProgramRun dropped = run(each);
  ASSERT_EQ(dropped.status, 0) << dropped.error;
  EXPECT_TRUE(dir.read("d/2005-04.txt") == dir.read("april.txt"));
  EXPECT_TRUE(dir.read("d/2005-05.txt") == dir.read("may.txt"));
  EXPECT_NE(dropped.error.find("2005-05: "), std::string::npos) << dropped.error;
  EXPECT_NE(dropped.error.find(" repeated soundings left out\r\n"), std::string::npos);

  // The inputs still hold May twice, yet the tables must equal those of April alone, and the
  // notice carries its month here too.
  std::vector<std::string> chosen{"--drop-repeats", "--month", "2005-04", "-o", "c.txt"};
  chosen.insert(chosen.end(), inputs.begin(), inputs.end());
  const ProgramRun one = run(chosen);
  ASSERT_EQ(one.status, 0) << one.error;
  EXPECT_TRUE(dir.read("c.txt") == dir.read("april.txt"));
  EXPECT_NE(one.error.find("2005-04: "), std::string::npos) << one.error;
}

}  // namespace
}  // namespace saotables
