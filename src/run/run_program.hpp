// The entry point of a run: holds the run together and is the only place that prints an
// error report and chooses the exit status.
#pragma once

#include <string>
#include <vector>

namespace saotables {

struct ProgramStreams {
  int input = 0;   // the operator's answers
  int output = 1;  // prompts and notices
  int error = 2;   // the error report
};

// One whole run, the dialogue or (when an argument is an option) the options, then the sounding
// loop and the pages. Returns the exit status: 0 after the fourteen pages (or --help,
// --version), 1 after an error report, 2 after a wrong command line.
int run_saotables(const std::vector<std::string>& arguments, const ProgramStreams& streams);

// run_saotables with the process's arguments and standard streams.
int run_program(int argc, char** argv);

}  // namespace saotables
