// Archives as stations hold them: a folder of the example month's record files (written by
// sao_generator and checked against the example file, tests/e2e/fixtures/README.md) with
// damaged files among them. With --keep-going every damaged file is reported and passed over,
// and the tables are those of the good files plus the readable part of each damaged one, byte
// for byte; without it the first damaged file's report ends the run and nothing is written.
#include <sys/stat.h>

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

const std::filesystem::path kGenerator = testing::kProgramDir / "sao_generator";

long lines_of(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// One kind of damage, done to the record file at `index` of the folder (the file after it
// lends its record where one is needed, and is removed then).
struct Damage {
  const char* what;
  std::size_t index;
  // The damaged file and the part of it that reads as whole records, from the file's record
  // and the next one's.
  std::string (*damaged)(const std::string& record, const std::string& next);
  std::string (*readable)(const std::string& record, const std::string& next);
  bool takes_next;  // the next file's record is in the damaged one
  std::string error;    // the report's "F6101: READ" part, "" for a cut file's notice
  std::string message;  // the report's message
  long line;            // the line of the report or notice (0: first, as the report names it)
  long column = 0;      // the column the report names (0: none)
};

std::string nothing(const std::string&, const std::string&) { return ""; }
std::string first(const std::string& record, const std::string&) { return record; }
std::string both(const std::string& record, const std::string& next) { return record + next; }

const std::vector<Damage> kDamage{
    {"cut inside its second record", 100,
     [](const std::string& r, const std::string& n) { return r + n.substr(0, n.size() / 2); },
     first, true, "", "ends inside a record", 0},
    {"a garbage line after its first record", 300,
     [](const std::string& r, const std::string&) { return r + "garbage line\r\n"; }, first,
     false, "F6101", "invalid INTEGER", 0, 1},
    {"zero bytes", 500, [](const std::string&, const std::string&) { return std::string(700, '\0'); },
     nothing, false, "F6540", "not an SAO or SAO-XML file: its first line is all zero bytes", 1},
    {"an HTML page", 700,
     [](const std::string&, const std::string&) {
       return std::string("<!DOCTYPE html>\n<html><body>502 Bad Gateway</body></html>\n");
     },
     nothing, false, "F6540", "not an SAO or SAO-XML file: it begins like HTML", 1},
    {"gzip cut before its check value", 900,
     [](const std::string& r, const std::string& n) {
       const std::string gz = gzip_bytes(r + n);
       return gz.substr(0, gz.size() - 4);
     },
     both, true, "F6521", "gzip data cut off before their end", 0},
    {"SAO-XML not well-formed", 1100,
     [](const std::string&, const std::string&) {
       return std::string("<?xml version=\"1.0\"?>\n<SAORecordList><SAORecord></SAO>\n");
     },
     nothing, false, "F6530",
     "XML not well-formed: Opening and ending tag mismatch: SAORecord line 2 and SAO", 2, 33},
    {"cut inside its second record's last line, which has no line end", 1300,
     [](const std::string& r, const std::string& n) { return r + n.substr(0, n.size() - 12); },
     first, true, "", "ends inside a record", 0},
};

struct DamagedInputs : ::testing::Test {
  WorkDir dir;
  std::vector<std::string> names;  // of the record files, in name order

  void SetUp() override {
    if (!std::filesystem::exists(kGenerator)) GTEST_SKIP() << "sao_generator is not built";
    const std::string command = "'" + kGenerator.string() + "' --preset example --folder '" +
                                (dir.path / "good").string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path / "good")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    ASSERT_GT(names.size(), 2000U);
    std::filesystem::copy(dir.path / "good", dir.path / "damaged");
    std::filesystem::copy(dir.path / "good", dir.path / "readable");
  }

  // The damaged file's name in the folder (gzip and XML data under names of their kind).
  static std::string damaged_name(const Damage& damage, const std::string& name) {
    if (damage.error == "F6521") return name + ".gz";
    if (damage.error == "F6530") return name.substr(0, name.size() - 4) + ".sao.xml";
    return name;
  }

  // Damages the folder "damaged" and makes "readable" what can be read of it.
  void damage_files() {
    for (const Damage& damage : kDamage) {
      const std::string& name = names[damage.index];
      const std::string& next_name = names[damage.index + 1];
      const std::string record = dir.read("good/" + name);
      const std::string next = dir.read("good/" + next_name);
      std::filesystem::remove(dir.path / "damaged" / name);
      dir.write("damaged/" + damaged_name(damage, name), damage.damaged(record, next));
      dir.write("readable/" + name, damage.readable(record, next));
      if (damage.takes_next) {
        std::filesystem::remove(dir.path / "damaged" / next_name);
        std::filesystem::remove(dir.path / "readable" / next_name);
      }
    }
  }

  // Where the report or notice of the damage is: the line is the one its record begins at.
  std::string place(const Damage& damage) const {
    const std::string file = "damaged/" + damaged_name(damage, names[damage.index]);
    const std::string record = dir.read("good/" + names[damage.index]);
    if (damage.line > 0) return file + " line " + std::to_string(damage.line);
    if (damage.error == "F6521") {
      return file + " line " +
             std::to_string(lines_of(record + dir.read("good/" + names[damage.index + 1])) + 1);
    }
    return file + " line " + std::to_string(lines_of(record) + 1);
  }

  // The damage's row of left-out.csv: file, line, column, error number, report.
  std::string left_out_row(const Damage& damage) const {
    const std::string at = place(damage);
    std::string row = "damaged/" + damaged_name(damage, names[damage.index]) + "," +
                      at.substr(at.rfind(' ') + 1) + ",";
    if (damage.column > 0) row += std::to_string(damage.column);
    row += ",";
    if (!damage.error.empty()) row += damage.error.substr(1);
    row += "," + std::string(damage.error.empty() ? "ends inside a record" : damage.message);
    return row + "\n";
  }
};

TEST_F(DamagedInputs, KeepingGoingTabulatesTheReadablePartOfEveryInput) {
  damage_files();
  const ProgramRun readable = run_piped(dir.str(), "", {"-q", "-o", "readable.txt", "readable"});
  ASSERT_EQ(readable.status, 0) << readable.error;
  const ProgramRun kept =
      run_piped(dir.str(), "", {"-k", "-o", "kept.txt", "--export", "ex", "damaged"});
  EXPECT_EQ(kept.status, 3) << kept.error;
  EXPECT_TRUE(dir.read("kept.txt") == dir.read("readable.txt"));
  // left-out.csv: a row for each damaged file, in the folder's order; each month of a run over
  // every month lists those that gave soundings of it (the files that are no SAO give none).
  const ProgramRun each = run_piped(dir.str(), "", {"-k", "-q", "--each-month", "-o",
                                                    "m/{year}-{month}.txt", "--export", "each",
                                                    "damaged"});
  EXPECT_EQ(each.status, 3) << each.error;
  std::string run_rows = "file,line,column,error,report\n";
  std::string month_rows = run_rows;
  for (const Damage& damage : kDamage) {
    run_rows += left_out_row(damage);
    if (damage.readable != nothing) month_rows += left_out_row(damage);
  }
  EXPECT_EQ(dir.read("ex/left-out.csv"), run_rows);
  EXPECT_EQ(dir.read("each/left-out.csv"), run_rows);
  EXPECT_EQ(dir.read("each/2005-03/left-out.csv"), month_rows);
  for (const Damage& damage : kDamage) {
    SCOPED_TRACE(damage.what);
    const std::string file = "damaged/" + damaged_name(damage, names[damage.index]);
    if (damage.error.empty()) {
      EXPECT_NE(kept.error.find(file + " ends inside a record at line " +
                                place(damage).substr(place(damage).rfind(' ') + 1) +
                                ": its complete records are read\r\n"),
                std::string::npos)
          << kept.error;
    } else {
      EXPECT_NE(kept.error.find("saotables(" + place(damage)), std::string::npos) << kept.error;
      EXPECT_NE(kept.error.find(damage.error + ": READ(" + file + ")\r\n- " + damage.message),
                std::string::npos)
          << kept.error;
    }
  }
  const std::string last_line = std::to_string(kDamage.size()) +
                                " inputs left out in part or whole (first: " +
                                place(kDamage.front()) + ")\r\n";
  EXPECT_TRUE(kept.error.ends_with(last_line)) << kept.error;
}

TEST_F(DamagedInputs, WithoutKeepingGoingTheFirstDamagedFileEndsTheRun) {
  // Each kind of damage alone: the run stops with its report, and the old tables stay. A cut
  // file is only named, and its complete records are read.
  for (const Damage& damage : kDamage) {
    SCOPED_TRACE(damage.what);
    std::filesystem::remove_all(dir.path / "damaged");
    std::filesystem::copy(dir.path / "good", dir.path / "damaged");
    const std::string& name = names[damage.index];
    const std::string record = dir.read("good/" + name);
    const std::string next = dir.read("good/" + names[damage.index + 1]);
    std::filesystem::remove(dir.path / "damaged" / name);
    dir.write("damaged/" + damaged_name(damage, name), damage.damaged(record, next));
    if (damage.takes_next) std::filesystem::remove(dir.path / "damaged" / names[damage.index + 1]);
    dir.write("old.txt", "old tables\r\n");
    const ProgramRun run = run_piped(dir.str(), "", {"-o", "old.txt", "damaged"});
    const std::string file = "damaged/" + damaged_name(damage, name);
    if (damage.error.empty()) {
      EXPECT_EQ(run.status, 0) << run.error;
      EXPECT_NE(run.error.find(file + " ends inside a record at line"), std::string::npos);
      continue;
    }
    EXPECT_EQ(run.status, 1);
    // The report as the run ends with it today, and nothing else.
    EXPECT_TRUE(run.error.starts_with("\r\nsaotables(" + place(damage))) << run.error;
    EXPECT_NE(run.error.find(") : run-time error " + damage.error + ": READ(" + file + ")\r\n- " +
                             damage.message),
              std::string::npos)
        << run.error;
    EXPECT_EQ(run.error.find("saotables(", 3), std::string::npos) << run.error;
    EXPECT_EQ(dir.read("old.txt"), "old tables\r\n");
  }
}

TEST_F(DamagedInputs, ExitStatuses) {
  dir.write("zeros.sao", std::string(100, '\0'));
  dir.write("unreadable.sao", "");
  std::filesystem::remove(dir.path / "unreadable.sao");
  // A file whose reading fails: the process's own memory, which cannot be read from byte 0.
  std::filesystem::create_symlink("/proc/self/mem", dir.path / "unreadable.sao");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string error_end;  // the end of standard error
  };
  const std::vector<Case> cases{
      {{"-k", "-o", "a.txt", "good"}, 0, ""},
      {{"-k", "-o", "b.txt", "unreadable.sao", "good"}, 3,
       "1 input left out in part or whole (first: unreadable.sao line 1)\r\n"},
      {{"-k", "-o", "c.txt", "zeros.sao", "unreadable.sao"}, 1,
       "saotables(zeros.sao, unreadable.sao) : run-time error: no sounding with a usable time "
       "stamp in the input\r\n"},
      {{"-k", "--keep-going", "good"}, 2, "saotables: --keep-going given twice (see saotables --help)\n"},
      {{"-k", "--each-month", "--export", "ex", "-o", "m/{year}-{month}.txt", "zeros.sao",
        "good"},
       3, "1 input left out in part or whole (first: zeros.sao line 1)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[2] + " " + c.arguments.back());
    const ProgramRun run = run_piped(dir.str(), "", c.arguments);
    EXPECT_EQ(run.status, c.status) << run.error;
    EXPECT_TRUE(run.error.ends_with(c.error_end)) << run.error;
  }
  EXPECT_TRUE(dir.read("a.txt") == dir.read("b.txt"));
  EXPECT_FALSE(dir.exists("c.txt"));
  EXPECT_TRUE(dir.exists("m/2005-03.txt"));
}

}  // namespace
}  // namespace saotables
