// The operator's answers of the start-up dialogue.
#pragma once

#include <cstdint>
#include <string>

namespace saotables {

struct RunOptions {
  std::string input_file_name = std::string(40, ' ');   // 40 characters, as typed
  std::string output_file_name = std::string(40, ' ');  // 40 characters, as typed
  std::string station_name = std::string(30, ' ');      // 30 characters, printed on every page
  std::string system_name = std::string(30, ' ');       // 30 characters, printed on every page
  std::int16_t scaling_type = 0;                        // 1 manual, 2 automatic
  std::int16_t editing_type = 0;                        // 1 edited, 2 not edited, 3 mixed
};

}  // namespace saotables
