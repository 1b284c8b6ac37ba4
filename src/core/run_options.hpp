// The operator's answers of the start-up dialogue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace saotables {

// The width of the station and system names on the pages, in bytes.
constexpr std::size_t kPageNameWidth = 30;

struct RunOptions {
  std::string input_file_name = std::string(40, ' ');   // 40 characters, as typed
  std::string output_file_name = std::string(40, ' ');  // 40 characters, as typed
  std::string station_name = std::string(kPageNameWidth, ' ');  // printed on every page
  std::string system_name = std::string(kPageNameWidth, ' ');   // printed on every page
  std::int16_t scaling_type = 0;                        // 1 manual, 2 automatic
  std::int16_t editing_type = 0;                        // 1 edited, 2 not edited, 3 mixed
};

}  // namespace saotables
