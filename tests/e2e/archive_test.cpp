// Many months at once: the README's command for a whole archive, run as written on three months
// the generator writes one file per sounding, each month's tables compared byte for byte with
// tables worked out apart from the program (tests/e2e/fixtures/README.md).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/project_paths.hpp"
#include "support/run_command.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::run_command;
using testing::shell_word;
using testing::WorkDir;

const std::filesystem::path& kSource = testing::kSourceDir;
const std::filesystem::path& kFixtures = testing::kFixturesDir;
const std::filesystem::path& kProgramFolder = testing::kProgramDir;

// The shell block of the README's section "Many months at once".
std::string readme_command() {
  const std::string readme = WorkDir::read_file(kSource / "README.md");
  const std::size_t section = readme.find("\n## Many months at once\n");
  if (section == std::string::npos) return "";
  const std::size_t start = readme.find("```sh\n", section);
  const std::size_t end = readme.find("\n```", start);
  if (start == std::string::npos || end == std::string::npos) return "";
  return readme.substr(start + 6, end - start - 6);
}

struct ArchiveMonth {
  std::string folder;                  // in archive/
  std::vector<std::string> generator;  // the generator's options (regenerate.sh has the same)
  std::filesystem::path expected;      // the month's tables
};

TEST(Archive, TheReadmeCommandTabulatesEveryMonthFolder) {
  const std::filesystem::path generator = kProgramFolder / "sao_generator";
  if (!std::filesystem::exists(generator)) GTEST_SKIP() << "sao_generator is not built";
  const std::string command = readme_command();
  ASSERT_NE(command, "") << "no shell block in the README's section Many months at once";

  const std::vector<ArchiveMonth> months{
      {"2005-03", {"--preset", "example"}, kFixtures / "example-month" / "expected-tables.txt"},
      {"1998-12",
       {"--preset", "example", "--year", "1998", "--month", "12", "--lat", "-33.9", "--lon",
        "18.5"},
       kFixtures / "archive" / "1998-12-tables.txt"},
      {"2010-06",
       {"--preset", "example", "--year", "2010", "--month", "6", "--lat", "69.6", "--lon", "19.2",
        "--seed", "7"},
       kFixtures / "archive" / "2010-06-tables.txt"},
  };
  WorkDir dir;
  for (const ArchiveMonth& month : months) {
    std::string generate = shell_word(generator.string());
    for (const std::string& option : month.generator) generate += " " + shell_word(option);
    generate += " --folder " + shell_word((dir.path / "archive" / month.folder).string());
    const testing::CommandRun generated = run_command(generate);
    ASSERT_EQ(generated.status, 0) << generate << "\n" << generated.output;
  }

  const testing::CommandRun run =
      run_command("cd " + shell_word(dir.str()) +
                  " && PATH=" + shell_word(kProgramFolder.string()) + ":\"$PATH\" && " + command);
  EXPECT_EQ(run.status, 0) << command;
  EXPECT_EQ(run.output, "");
  for (const ArchiveMonth& month : months) {
    SCOPED_TRACE(month.folder);
    const std::string tables = "archive/" + month.folder + ".txt";
    ASSERT_TRUE(dir.exists(tables));
    EXPECT_TRUE(dir.read(tables) == WorkDir::read_file(month.expected))
        << tables << " differs from " << month.expected;
  }
}

}  // namespace
}  // namespace saotables
