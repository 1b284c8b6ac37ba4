// The order of the folders, held: every include in a folder of src/, and in the tests of that
// folder, names a header of the same folder or of one below it in the order the build gives
// (core, input, sao, month, stats, reading, report, export, writing, run).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/project_paths.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

std::vector<std::string> layer_order() {
  std::istringstream words(SAOTABLES_LAYER_ORDER);
  std::vector<std::string> order;
  for (std::string word; words >> word;) order.push_back(word);
  return order;
}

// "file:line: folder includes "header"" for every include under root/src/<folder> and
// root/tests/<folder> that names a folder above <folder>.
std::vector<std::string> includes_pointing_up(const std::filesystem::path& root,
                                              const std::vector<std::string>& order) {
  static const std::regex include(R"(^\s*#\s*include\s*"([a-z_]+)/[^"]*")");
  const auto rank = [&](const std::string& folder) {
    return std::find(order.begin(), order.end(), folder) - order.begin();
  };
  std::vector<std::string> found;
  for (const char* side : {"src", "tests"}) {
    for (const std::string& folder : order) {
      const std::filesystem::path dir = root / side / folder;
      if (!std::filesystem::is_directory(dir)) continue;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
          std::smatch match;
          if (!std::regex_search(line, match, include)) continue;
          const std::string named = match[1];
          const auto named_rank = rank(named);
          if (named_rank == static_cast<long>(order.size()) || named_rank <= rank(folder)) {
            continue;  // not a folder of src/ (support/ ...), or one at or below this one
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
  const std::vector<std::string> order = layer_order();
  ASSERT_EQ(order.size(), 10U) << SAOTABLES_LAYER_ORDER;
  const std::vector<std::string> up = includes_pointing_up(testing::kSourceDir, order);
  EXPECT_TRUE(up.empty()) << ::testing::PrintToString(up);
}

TEST(IncludeOrder, AnIncludeThatPointsUpIsFound) {
  testing::WorkDir dir;
  std::filesystem::create_directories(dir.path / "src" / "core");
  std::filesystem::create_directories(dir.path / "src" / "run");
  std::filesystem::create_directories(dir.path / "tests" / "sao");
  dir.write("src/core/a.hpp", "#pragma once\n#include <vector>\n#include \"core/b.hpp\"\n"
                              "  #  include \"run/x.hpp\"  // up\n");
  dir.write("src/run/b.cpp", "#include \"core/a.hpp\"\n#include \"export/y.hpp\"\n");
  dir.write("tests/sao/t.cpp", "#include \"support/z.hpp\"\n#include \"input/w.hpp\"\n"
                               "#include \"reading/v.hpp\"\n");
  const std::vector<std::string> expected{
      "src/core/a.hpp:4: core includes \"run/x.hpp\"",
      "tests/sao/t.cpp:3: sao includes \"reading/v.hpp\"",
  };
  EXPECT_EQ(includes_pointing_up(dir.path, layer_order()), expected);
}

}  // namespace
}  // namespace saotables
