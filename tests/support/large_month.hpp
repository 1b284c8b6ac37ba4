// A month large enough to be read in chunks on several threads: the example month, then the
// generated months of April and May, which are left out with a notice for every record (the
// tables stay the example month's). Made with the built generator in a scratch folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/project_paths.hpp"
#include "support/work_dir.hpp"

namespace saotables::testing {

// The month's bytes, or nothing when the generator is not built or fails.
inline std::optional<std::string> large_month() {
  const std::filesystem::path generator = kProgramDir / "sao_generator";
  if (!std::filesystem::exists(generator)) return std::nullopt;
  const WorkDir scratch;
  std::string month = WorkDir::read_file(kExampleMonth);
  for (const char* next : {"4", "5"}) {
    const std::string command = "'" + generator.string() + "' --preset example --month " +
                                next + " -o '" + scratch.str() + "/next.sao'";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    month += scratch.read("next.sao");
  }
  return month;
}

}  // namespace saotables::testing
