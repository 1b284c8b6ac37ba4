// The command line of the options mode: `saotables [OPTIONS] [INPUT ...]`. A run started with
// no option at all (no argument that begins with "-", a lone "-" aside) is the dialogue, which
// takes its arguments as file names for blank answers; any option makes the run ask nothing.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/run_plan.hpp"

namespace saotables {

enum class CommandAction { tables, help, version, usage_error };

struct ParsedCommandLine {
  CommandAction action = CommandAction::tables;
  RunPlan plan;         // CommandAction::tables: the plan of the run, checked
  std::string problem;  // CommandAction::usage_error: what is wrong, one line without line end
};

// True when the arguments hold an option: the run is an options run, not the dialogue.
bool has_option(std::span<const std::string> arguments);

// Parses the arguments (without the program's name) into the plan of the run; the output name
// of a chosen month comes filled in (writing/name_template.hpp). Opens, prints and changes nothing: a
// wrong command line comes back as CommandAction::usage_error.
ParsedCommandLine parse_command_line(std::span<const std::string> arguments);

// The text of --help and of --version, each ending in a line end (LF).
std::string help_text();
std::string version_text();

// The one line of standard error for a usage error: the problem and where to look for help.
std::string usage_error_text(const std::string& problem);

}  // namespace saotables
