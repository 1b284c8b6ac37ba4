// Where the tests find the project's own files, the built programs and the real SAO files
// that may lie beside the project.
#pragma once

#include <filesystem>

namespace saotables::testing {

inline const std::filesystem::path kSourceDir = SAOTABLES_SOURCE_DIR;
inline const std::filesystem::path kFixturesDir = kSourceDir / "tests" / "e2e" / "fixtures";
inline const std::filesystem::path kExampleMonth = kSourceDir / "examples" / "example-month.sao";
inline const std::filesystem::path kExampleTables =
    kFixturesDir / "example-month" / "expected-tables.txt";
// The folder of the built saotables, where the tools are built too.
inline const std::filesystem::path kProgramDir =
    std::filesystem::path(SAOTABLES_BINARY).parent_path();
// Real SAO files: test material that is not part of the project; tests skip without them.
inline const std::filesystem::path kRealDataDir = kSourceDir / ".." / "shared" / "realdata";

}  // namespace saotables::testing
