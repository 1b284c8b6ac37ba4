// The fuzz targets in the ordinary build: every input a fuzzer ever found crashing or tripping
// a sanitizer is kept under regressions/<target>/ and fed to the same target function here
// (under ASan and UBSan in `make sanitize`), with the shortest inputs of all besides.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_targets.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  int (*run)(const std::uint8_t*, std::size_t);
};

const Target kTargets[] = {
    {"field_input", fuzz::field_input},   {"record_reader", fuzz::record_reader},
    {"whole_run", fuzz::whole_run},       {"field_check", fuzz::field_check},
    {"command_line", fuzz::command_line}, {"gzip_input", fuzz::gzip_input},
    {"export_texts", fuzz::export_texts}, {"field_runs", fuzz::field_runs},
    {"chunked_reading", fuzz::chunked_reading}, {"xml_reader", fuzz::xml_reader},
};

int feed(const Target& target, const std::string& bytes) {
  return target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(FuzzRegressions, EveryKeptInputRunsCleanly) {
  const fs::path kept = fs::path(SAOTABLES_SOURCE_DIR) / "tests/fuzz/regressions";
  for (const Target& target : kTargets) {
    if (!fs::is_directory(kept / target.name)) continue;
    for (const auto& entry : fs::directory_iterator(kept / target.name)) {
      SCOPED_TRACE(entry.path().string());
      EXPECT_EQ(feed(target, testing::WorkDir::read_file(entry.path())), 0);
    }
  }
}

TEST(FuzzRegressions, ShortestInputsRunCleanly) {
  for (const Target& target : kTargets) {
    SCOPED_TRACE(target.name);
    EXPECT_EQ(feed(target, ""), 0);
    for (int byte = 0; byte < 256; byte += 5) {
      EXPECT_EQ(feed(target, std::string(1, static_cast<char>(byte))), 0);
      EXPECT_EQ(feed(target, std::string(6, static_cast<char>(byte))), 0);
    }
  }
}

}  // namespace
}  // namespace saotables
