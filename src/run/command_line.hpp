// The command line of the options mode: `saotables [OPTIONS] [INPUT ...]`. A run started with
// no option at all (no argument that begins with "-", a lone "-" aside) is the dialogue, which
// takes its arguments as file names for blank answers; any option makes the run ask nothing.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/run_options.hpp"
#include "core/year_month.hpp"

namespace saotables {

// Everything an options run needs, checked. Adding an option is a field here and one line
// where command_line.cpp declares the options.
struct CommandLine {
  std::string output_name;          // the tables; empty or "-": standard output
  RunOptions options;               // station, system, scaling and editing as the pages take them
  bool quiet = false;               // no notices on standard error
  bool all_notices = false;         // every notice, not the first ten of each kind
  bool station_given = false;       // --station given (else the name the records give)
  bool system_given = false;        // --system given (else the name the records give)
  std::string export_folder;        // also the month as CSV, JSON, plots and a page; "" none
  YearMonth month;                  // --month: the month tabulated; month 0: the first sounding's
  bool each_month = false;          // every month of the inputs, each with its own outputs;
                                    // output_name is then a template (run/output_template.hpp)
  bool output_folders = false;      // the folders of output_name are made where missing
  bool recursive = false;           // folders stand for the SAO files of their subfolders too
  bool progress = false;            // the progress display even off a terminal (not with quiet)
  std::vector<std::string> inputs;  // read in this order; "-" is standard input
};

enum class CommandAction { tables, help, version, usage_error };

struct ParsedCommandLine {
  CommandAction action = CommandAction::tables;
  CommandLine line;     // CommandAction::tables
  std::string problem;  // CommandAction::usage_error: what is wrong, one line without line end
};

// True when the arguments hold an option: the run is an options run, not the dialogue.
bool has_option(std::span<const std::string> arguments);

// Parses the arguments (without the program's name). Opens, prints and changes nothing: a
// wrong command line comes back as CommandAction::usage_error.
ParsedCommandLine parse_command_line(std::span<const std::string> arguments);

// The text of --help and of --version, each ending in a line end (LF).
std::string help_text();
std::string version_text();

// The one line of standard error for a usage error: the problem and where to look for help.
std::string usage_error_text(const std::string& problem);

}  // namespace saotables
