// Fuzz target 5, first half: the options' command line. Parsing opens, prints and changes
// nothing, and a wrong command line comes back as a usage error, never as an exception.
#include <string>
#include <vector>

#include "fuzz_targets.hpp"
#include "run/command_line.hpp"
#include "scratch_files.hpp"

namespace saotables::fuzz {

int command_line(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments;
  std::string_view rest = as_text(data, size);
  while (!rest.empty()) {
    const std::size_t nul = rest.find('\0');
    arguments.emplace_back(rest.substr(0, nul));
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  }
  if (has_option(arguments)) {
    const ParsedCommandLine parsed = parse_command_line(arguments);
    if (parsed.action == CommandAction::usage_error) (void)usage_error_text(parsed.problem);
  }
  return 0;
}

}  // namespace saotables::fuzz
