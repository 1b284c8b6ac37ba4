// The station's and the sounder's names that group 2 of a record gives: from the real files of
// five stations and sounder kinds, and the shapes a line must have.
#include "sao/data_names.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "sao/sao_reader.hpp"
#include "support/project_paths.hpp"

namespace saotables {
namespace {

// The names the first record of a file gives, read as the tables read records.
std::optional<DataNames> first_record_names(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  InputSource source = make_memory_source(bytes.str(), path.filename().string());
  auto record = std::make_unique<SaoRecord>();
  if (read_sao_record(source, *record, KeptValues::used_groups) != ReadResult::complete) {
    return std::nullopt;
  }
  return group_2_names(*record);
}

TEST(DataNames, RealFilesNameTheirStationAndSounder) {
  const std::filesystem::path realdata = testing::kRealDataDir;
  if (!std::filesystem::exists(realdata)) GTEST_SKIP() << "no real SAO files at " << realdata;
  struct Case {
    const char* file;
    const char* station;
    const char* system;
  };
  const Case cases[] = {
      {"tromso-2020-04-04_08-15min.sao", "TR169", "DPS-4 204"},
      {"grahamstown-2017-09-05-1245.sao", "Grahamstown (GR13L)", "DPS-4D 933"},
      {"darwin-2008-01-20-0700.sao", "Darwin (DW41K)", "IPS-5A"},
      {"bearlake-2006-01-03-0005.sao", "BL841", "DYNASONDE"},  // the second of three lines
      {"boulder-2009-12-02-0000.sao", "BC840", "DGS-256 140"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::optional<DataNames> names = first_record_names(realdata / c.file);
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->station, c.station);
    EXPECT_EQ(names->system, c.system);
  }
}

// A record whose group 2 holds the given lines (each blank-filled to 120 characters).
std::unique_ptr<SaoRecord> record_with_group_2(const std::vector<std::string>& lines,
                                               SaoLayout layout) {
  auto record = std::make_unique<SaoRecord>();
  record->layout = layout;
  record->index[2] = static_cast<std::int16_t>(lines.size());
  std::fill(record->system_text.begin(), record->system_text.end(), ' ');
  for (std::size_t i = 0; i < lines.size() && i < kGroup2Lines; ++i) {
    std::copy(lines[i].begin(), lines[i].end(), record->system_text.begin() + 1 + 120 * i);
  }
  return record;
}

TEST(DataNames, OnlyALineOfTextSlashCodeCommaGivesNames) {
  struct Case {
    std::vector<std::string> lines;
    SaoLayout layout;
    const char* station;  // nullptr: no names
    const char* system;
  };
  const SaoLayout sao4 = SaoLayout::sao4;
  const SaoLayout old = SaoLayout::old_layout;
  const Case cases[] = {
      {{"DPS-4 204/TR169, WMOID x"}, sao4, "TR169", "DPS-4 204"},
      {{"  IPS-5A /DW41K,NAME   Darwin  "}, sao4, "Darwin (DW41K)", "IPS-5A"},
      {{"SYS/AB123, NAMED x, NAME Sodankyl\xc3\xa4, NAME other"}, sao4, "Sodankyl\xc3\xa4 (AB123)",
       "SYS"},
      {{"SYS/AB123,NAME"}, sao4, "AB123", "SYS"},        // a NAME field without a name
      {{"SYS/AB123, NAME , x"}, sao4, "AB123", "SYS"},
      {{"SYS/AB123"}, sao4, nullptr, nullptr},            // no comma after the code
      {{"SYS/AB12, x"}, sao4, nullptr, nullptr},          // a code of four characters
      {{"SYS/AB1234, x"}, sao4, nullptr, nullptr},        // of six
      {{"SYS/AB 12, x"}, sao4, nullptr, nullptr},         // with a blank
      {{"/AB123, x"}, sao4, nullptr, nullptr},            // no text before the slash
      {{"   /AB123, x"}, sao4, nullptr, nullptr},
      {{"Generated soundings of a mid-latitude station"}, old, nullptr, nullptr},
      {{"", "DYNASONDE /BL841, USU", "SYS/CD123,"}, sao4, "BL841", "DYNASONDE"},  // the first
      {{"", "", "SYS/CD123,"}, sao4, "CD123", "SYS"},
      {{"", "", "", "SYS/CD123,"}, sao4, nullptr, nullptr},  // beyond the lines kept
      // The old layout has one line of group 2, whatever is kept after it.
      {{"no names here", "SYS/CD123,"}, old, nullptr, nullptr},
      {{"SYS/CD123,"}, old, "CD123", "SYS"},
      {{}, sao4, nullptr, nullptr},  // no group 2: what an earlier record left is not its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lines));
    auto record = record_with_group_2(c.lines, c.layout);
    if (c.lines.empty()) std::copy_n("SYS/CD123,", 10, record->system_text.begin() + 1);
    const std::optional<DataNames> names = group_2_names(*record);
    if (c.station == nullptr) {
      EXPECT_FALSE(names.has_value()) << names->station;
      continue;
    }
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->station, c.station);
    EXPECT_EQ(names->system, c.system);
  }
}

}  // namespace
}  // namespace saotables
