// The small-month fixture as the output tests use it: the input, its answers, and old tables
// for the file that must stay as it was when a run fails.
#pragma once

#include <filesystem>
#include <string>

namespace saotables::testing {

inline const std::filesystem::path kSmallMonth =
    std::filesystem::path(SAOTABLES_SOURCE_DIR) / "tests/e2e/fixtures/small-month";
inline const std::string kOldTables = "old tables\r\n";

// The fixture's answers, with other file names.
inline std::string small_month_answers(const std::string& input, const std::string& output) {
  return input + "\n" + output + "\nSmall Station\nTest Sounder\n1\n1\n";
}

}  // namespace saotables::testing
