// The names an export family gives the guard of what a run may not write over are the files it
// writes: into an empty folder, a month's export and an archive's overview write exactly the
// files of their lists, in the lists' order of writing and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/archive_export.hpp"
#include "export/characteristic_labels.hpp"
#include "export/export_files.hpp"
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

// Files written several at a time come out in the list's order; a failure stops the taking of
// more, throws the error of the first failed file in the list's order, and leaves no new file
// behind once the files written go out of scope.
TEST(ExportFiles, FilesWrittenAtOnceKeepTheListsOrderAndTheFirstFailure) {
  for (const std::size_t at_once : {1U, 4U}) {
    SCOPED_TRACE(at_once);
    testing::WorkDir dir;
    const std::string folder = dir.str() + "/";
    const auto name_of = [](std::size_t i) { return "file-" + std::to_string(100 + i); };
    const auto write_file = [&](std::size_t fail_from) {
      return [&, fail_from](std::size_t i) {
        if (i == fail_from || i == fail_from + 13) {
          throw std::runtime_error("failed at " + std::to_string(i));
        }
        return write_export_file(folder, name_of(i),
                                 [&](const WritePart& write) { write(name_of(i)); });
      };
    };
    std::vector<ReplacementFile> files;
    write_files_at_once(40, at_once, write_file(40), files);
    ASSERT_EQ(files.size(), 40U);
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(files[i].name, folder + name_of(i));
    files.clear();

    try {
      write_files_at_once(40, at_once, write_file(7), files);
      ADD_FAILURE() << "no failure thrown";
    } catch (const std::runtime_error& failure) {
      EXPECT_STREQ(failure.what(), "failed at 7");
    }
    ASSERT_GE(files.size(), 7U);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(files[i].name, folder + name_of(i));
    if (at_once == 1) {
      EXPECT_EQ(files.size(), 7U);
    }
    files.clear();
    EXPECT_EQ(dir.names(""), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace saotables
