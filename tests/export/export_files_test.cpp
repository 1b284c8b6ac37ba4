// The names an export family gives the guard of what a run may not write over are the files it
// writes: into an empty folder, a month's export and an archive's overview write exactly the
// files of their lists, in the lists' order of writing and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/archive_export.hpp"
#include "export/characteristic_labels.hpp"
#include "export/month_export.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ExportFiles, EachFamilyWritesExactlyTheFilesOfItsList) {
  auto store = std::make_unique<MonthStore>();
  initialise(*store);
  store->run_year = 2020;
  store->run_month = 4;
  store->days_in_month = 30;
  const auto tables = std::make_unique<MonthTables>();
  const std::vector<MonthOverview> months(1);
  struct Family {
    const char* name;
    std::vector<std::string> list;
    std::function<void(const std::string&)> write;
  };
  const std::vector<Family> families{
      {"month", export_file_names(),
       [&](const std::string& folder) {
         MonthExport exported = export_month(folder, *store, *tables, RunOptions{}, 69.6F, 19.2F);
         std::vector<ReplacementFile*> together;
         for (ReplacementFile& file : exported.files) together.push_back(&file);
         commit_replacements(together);
         keep_made_folders(exported.folders);
       }},
      {"archive", archive_file_names(),
       [&](const std::string& folder) { export_archive(folder, months, RunOptions{}); }},
  };
  for (const Family& family : families) {
    SCOPED_TRACE(family.name);
    testing::WorkDir dir;
    family.write(dir.str() + "/out");
    EXPECT_EQ(dir.names("out"), sorted(family.list));
    // Each list holds a plot of every characteristic, and ends with the page that holds them.
    EXPECT_EQ(family.list.back(), "index.html");
    for (int k = 1; k <= kCharacteristics; ++k) {
      const std::string plot = characteristic_labels()[k].file_stem + ".svg";
      EXPECT_EQ(std::count(family.list.begin(), family.list.end(), plot), 1) << plot;
    }
  }
}

}  // namespace
}  // namespace saotables
