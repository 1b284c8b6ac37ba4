// The roads of the folders, held: every include in a folder of src/, in the tests of that
// folder and in the Python module (python/native/) names a header of the same folder or of one
// the folder uses, as the build gives them (the reading road input, sao, month, reading; the
// writing road stats, report, export, writing; core below both; run, and the module beside it,
// on top).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/project_paths.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

using FolderUses = std::map<std::string, std::set<std::string>>;

// "folder:used,used folder:..." as the build gives it.
FolderUses folder_uses() {
  std::istringstream words(SAOTABLES_LAYER_USES);
  FolderUses uses;
  for (std::string word; words >> word;) {
    const std::size_t colon = word.find(':');
    std::set<std::string>& used = uses[word.substr(0, colon)];
    std::istringstream list(word.substr(colon + 1));
    for (std::string folder; std::getline(list, folder, ',');) used.insert(folder);
  }
  return uses;
}

// The folders whose files are checked, and where: src/<folder> and tests/<folder> for each
// folder of src/, python/native for the module.
std::vector<std::filesystem::path> places_of(const std::filesystem::path& root,
                                             const std::string& folder) {
  if (folder == "python") return {root / "python" / "native"};
  return {root / "src" / folder, root / "tests" / folder};
}

// "file:line: folder includes "header"" for every include of a checked place that names a
// folder of src/ which its folder does not use.
std::vector<std::string> includes_off_the_road(const std::filesystem::path& root,
                                               const FolderUses& uses) {
  static const std::regex include(R"(^\s*#\s*include\s*"([a-z_]+)/[^"]*")");
  std::vector<std::string> found;
  for (const auto& [folder, used] : uses) {
    for (const std::filesystem::path& dir : places_of(root, folder)) {
      if (!std::filesystem::is_directory(dir)) continue;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
          std::smatch match;
          if (!std::regex_search(line, match, include)) continue;
          const std::string named = match[1];
          if (named == folder || used.contains(named) || !uses.contains(named)) {
            continue;  // its own, one it uses, or not a folder of src/ (support/ ...)
          }
          found.push_back(std::filesystem::relative(entry.path(), root).string() + ":" +
                          std::to_string(number) + ": " + folder + " includes \"" +
                          match[0].str().substr(match[0].str().find('"') + 1));
        }
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(IncludeOrder, EveryIncludePointsDown) {
  const FolderUses uses = folder_uses();
  for (const char* folder : {"core", "input", "sao", "month", "reading", "stats", "report",
                             "export", "writing", "run", "python"}) {
    ASSERT_TRUE(uses.contains(folder)) << folder << " in " << SAOTABLES_LAYER_USES;
  }
  // The two roads: what the writing road never sees of the reading road, and back.
  EXPECT_FALSE(uses.at("export").contains("sao") || uses.at("export").contains("input"));
  EXPECT_FALSE(uses.at("sao").contains("month"));
  EXPECT_FALSE(uses.at("python").contains("run"));
  const std::vector<std::string> off = includes_off_the_road(testing::kSourceDir, uses);
  EXPECT_TRUE(off.empty()) << ::testing::PrintToString(off);
}

TEST(IncludeOrder, AnIncludeThatPointsUpIsFound) {
  testing::WorkDir dir;
  for (const char* folder : {"src/core", "src/run", "src/export", "tests/sao", "python/native"}) {
    std::filesystem::create_directories(dir.path / folder);
  }
  dir.write("src/core/a.hpp", "#pragma once\n#include <vector>\n#include \"core/b.hpp\"\n"
                              "  #  include \"run/x.hpp\"  // up\n");
  dir.write("src/run/b.cpp", "#include \"core/a.hpp\"\n#include \"export/y.hpp\"\n");
  dir.write("src/export/c.cpp", "#include \"report/r.hpp\"\n#include \"sao/s.hpp\"\n");
  dir.write("tests/sao/t.cpp", "#include \"support/z.hpp\"\n#include \"input/w.hpp\"\n"
                               "#include \"reading/v.hpp\"\n");
  dir.write("python/native/m.cpp", "#include \"writing/w.hpp\"\n#include \"run/p.hpp\"\n");
  const std::vector<std::string> expected{
      "python/native/m.cpp:2: python includes \"run/p.hpp\"",
      "src/core/a.hpp:4: core includes \"run/x.hpp\"",
      "src/export/c.cpp:2: export includes \"sao/s.hpp\"",
      "tests/sao/t.cpp:3: sao includes \"reading/v.hpp\"",
  };
  EXPECT_EQ(includes_off_the_road(dir.path, folder_uses()), expected);
}

}  // namespace
}  // namespace saotables
