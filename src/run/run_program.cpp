#include "run/run_program.hpp"

#include <unistd.h>

#include <string>

#include "run/run_error.hpp"

namespace saotables {

int run_program(int /*argc*/, char** /*argv*/) {
  try {
    return 0;
  } catch (const RunError& error) {
    const std::string report = format_report(error);
    [[maybe_unused]] ssize_t written = ::write(2, report.data(), report.size());
    return 1;
  }
}

}  // namespace saotables
