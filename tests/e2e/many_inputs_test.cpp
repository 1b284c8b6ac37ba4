// A month from many files and from compressed files, as the built program reads it in both
// ways of running: the example month as one file per record in a folder (some of them
// gzip-compressed) and as a gzip file must give the worked-out tables of the example month
// byte for byte (tests/e2e/fixtures/README.md); faults are reported naming the file in which
// they lie, and leave the output as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/gzip_bytes.hpp"
#include "support/project_paths.hpp"
#include "support/run_binary.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using testing::gzip_bytes;
using testing::ProgramRun;
using testing::run_piped;
using testing::WorkDir;

const std::filesystem::path& kSource = testing::kSourceDir;
const std::filesystem::path& kExample = testing::kExampleMonth;
const std::filesystem::path kFixture = testing::kFixturesDir / "example-month";
const std::filesystem::path kGenerator = testing::kProgramDir / "sao_generator";

const std::string kAnswersAfterNames =
    "Example Station (synthetic)\nGenerated soundings\n1\n1\n";
const std::vector<std::string> kNames{"--station", "Example Station (synthetic)", "--system",
                                      "Generated soundings", "--scaling", "1", "--editing", "1"};
const std::string kNotice = "   Data for mixed months, continuing for the Month of        March\r\n";

std::string report(const std::string& location, const std::string& error,
                   const std::string& message) {
  return "\r\nsaotables(" + location + ") : run-time error " + error + "\r\n- " + message + "\r\n";
}

std::vector<std::string> sorted_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct ManyInputs : ::testing::Test {
  WorkDir dir;
  std::string example = WorkDir::read_file(kExample);
  std::string expected_tables = WorkDir::read_file(kFixture / "expected-tables.txt");
  std::string expected_console = WorkDir::read_file(kFixture / "expected-console.txt");

  void SetUp() override {
    ASSERT_FALSE(example.empty()) << "missing " << kExample;
    ASSERT_FALSE(expected_tables.empty());
    if (!std::filesystem::exists(kGenerator)) GTEST_SKIP() << "sao_generator is not built";
  }

  // The example month as one file per record in `folder` (GN000_YYYYDDDHHMMSS.SAO), checked
  // against the example file: their bytes one after the other in name order are that file.
  void write_record_files(const std::string& folder) {
    const std::string command = "'" + kGenerator.string() + "' --preset example --folder '" +
                                (dir.path / folder).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string joined;
    const std::vector<std::string> names = sorted_names(dir.path / folder);
    for (const std::string& name : names) joined += dir.read(folder + "/" + name);
    ASSERT_GT(names.size(), 2000U);
    ASSERT_TRUE(joined == example) << "the record files are not the example month";
  }

  // Every third record file compressed, under a name ending in .sao.gz or .SAO.GZ (the name
  // order stays the time order); besides them files and a folder that are no input.
  void compress_some_and_add_others(const std::string& folder) {
    const std::vector<std::string> names = sorted_names(dir.path / folder);
    for (std::size_t i = 0; i < names.size(); i += 3) {
      const std::string stem = names[i].substr(0, names[i].size() - 4);
      dir.write(folder + "/" + stem + (i % 2 == 0 ? ".sao.gz" : ".SAO.GZ"),
                gzip_bytes(dir.read(folder + "/" + names[i])));
      std::filesystem::remove(dir.path / folder / names[i]);
    }
    dir.write(folder + "/README.txt", "not an SAO file\n");
    dir.write(folder + "/GN000_2005060000000.SAO.bak", "  x\n");
    std::filesystem::create_directory(dir.path / folder / "GN000_2005059000000.SAO");
    dir.write(folder + "/GN000_2005059000000.SAO/inner.sao", "  x\n");
  }
};

TEST_F(ManyInputs, AFolderOfRecordFilesGivesTheTablesOfTheWholeMonth) {
  write_record_files("month");
  compress_some_and_add_others("month");

  const ProgramRun dialogue = run_piped(dir.str(), "month\ndialogue.txt\n" + kAnswersAfterNames);
  EXPECT_EQ(dialogue.error, "");
  EXPECT_EQ(dialogue.status, 0);
  EXPECT_TRUE(dir.read("dialogue.txt") == expected_tables) << "dialogue tables differ";
  EXPECT_EQ(dialogue.output, expected_console);

  // Options: the folder under a long path, given with a trailing slash.
  const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e');
  std::filesystem::create_directories(dir.path / deep);
  std::filesystem::rename(dir.path / "month", dir.path / deep / "month");
  std::vector<std::string> arguments = kNames;
  arguments.insert(arguments.end(), {"-o", "options.txt", deep + "/month/"});
  const ProgramRun options = run_piped(dir.str(), "", arguments);
  EXPECT_EQ(options.error, kNotice);
  EXPECT_EQ(options.status, 0);
  EXPECT_TRUE(dir.read("options.txt") == expected_tables) << "options tables differ";
}

TEST_F(ManyInputs, GzipFilesReadAsTheirText) {
  const std::size_t half = example.find("\r\n", example.size() / 2) + 2;  // a record may split
  dir.write("month.sao.gz", gzip_bytes(example));
  dir.write("members.sao", gzip_bytes(example.substr(0, half)) + gzip_bytes(example.substr(half)));
  struct Case {
    const char* what;
    std::string input;
  };
  for (const Case& c : {Case{"one member", "month.sao.gz"},
                        Case{"two members under a plain name", "members.sao"}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir.path / "t.txt");
    const ProgramRun dialogue = run_piped(dir.str(), c.input + "\nt.txt\n" + kAnswersAfterNames);
    EXPECT_EQ(dialogue.error, "");
    EXPECT_TRUE(dir.read("t.txt") == expected_tables) << "dialogue tables differ";
  }
  // Compressed standard input.
  std::vector<std::string> arguments = kNames;
  arguments.insert(arguments.end(), {"-o", "stdin.txt", "-"});
  const ProgramRun piped = run_piped(dir.str(), gzip_bytes(example), arguments);
  EXPECT_EQ(piped.error, kNotice);
  EXPECT_TRUE(dir.read("stdin.txt") == expected_tables) << "standard input tables differ";
}

TEST_F(ManyInputs, FaultsAreReportedNamingTheirFileAndTheOutputStaysAsItWas) {
  write_record_files("month");
  const std::string gz = gzip_bytes(example);
  std::string damaged = gz;
  damaged[2] = 9;  // a compression method that does not exist: found at once
  dir.write("damaged.sao.gz", damaged);
  std::string bad_check = gz;
  bad_check[gz.size() - 8] = static_cast<char>(bad_check[gz.size() - 8] ^ 1);  // the CRC
  dir.write("check.sao.gz", bad_check);
  dir.write("cut.sao.gz", gz.substr(0, gz.size() - 4));  // without the length at its end
  // Those two inflate to the whole text, the fault is found after its last line.
  const std::string after_last_line =
      " line " + std::to_string(std::count(example.begin(), example.end(), '\n') + 1);
  // A field error in the 200th record file of the folder.
  const std::vector<std::string> names = sorted_names(dir.path / "month");
  const std::string bad = "month/" + names[199];
  std::string record = dir.read(bad);
  const std::size_t group4 = record.find("\r\n", record.find("\r\n", record.find("\r\n") + 2) + 2);
  const std::size_t fourth_line = record.find("\r\n", group4 + 2) + 2;
  record[fourth_line + 2] = 'x';  // line 5, column 3: a digit of the time stamp

  dir.write("old.txt", "old tables\r\n");
  dir.write("month/z.sao", "old\r\n");  // read after the record files
  struct Case {
    const char* what;
    std::string input;
    std::string report;
    std::string output = "old.txt";
  };
  const std::vector<Case> cases{
      {"damaged gzip", "damaged.sao.gz",
       report("damaged.sao.gz line 1", "F6520: READ(damaged.sao.gz)", "gzip data damaged")},
      {"gzip check value wrong", "check.sao.gz",
       report("check.sao.gz" + after_last_line, "F6520: READ(check.sao.gz)",
              "gzip data damaged")},
      {"cut-off gzip", "cut.sao.gz",
       report("cut.sao.gz" + after_last_line, "F6521: READ(cut.sao.gz)",
              "gzip data cut off before their end")},
      {"output among the inputs", "month",
       report("month/z.sao", "F6413: OPEN(month/z.sao)", "file already open"), "month/z.sao"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run =
        run_piped(dir.str(), c.input + "\n" + c.output + "\n" + kAnswersAfterNames);
    EXPECT_EQ(run.error, c.report);
    EXPECT_EQ(run.status, 1);
  }
  EXPECT_EQ(dir.read("old.txt"), "old tables\r\n");
  EXPECT_EQ(dir.read("month/z.sao"), "old\r\n");
  std::filesystem::remove(dir.path / "month" / "z.sao");

  dir.write(bad, record);
  const ProgramRun field = run_piped(dir.str(), "month\nold.txt\n" + kAnswersAfterNames);
  EXPECT_EQ(field.error, report(bad + " line 5 column 3", "F6510: READ(" + bad + ")",
                                "illegal character in hexadecimal input"));
  EXPECT_EQ(dir.read("old.txt"), "old tables\r\n");
}

}  // namespace
}  // namespace saotables
