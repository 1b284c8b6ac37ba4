// The entry point of a run: holds the run together and is the only place that prints an
// error report and chooses the exit status.
#pragma once

namespace saotables {

// Runs the whole program with standard input, output and error; returns the exit status.
int run_program(int argc, char** argv);

}  // namespace saotables
