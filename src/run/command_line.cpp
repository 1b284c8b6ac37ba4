#include "run/command_line.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

namespace saotables {

namespace {

#ifndef SAOTABLES_VERSION
#define SAOTABLES_VERSION "unknown"
#endif

constexpr std::size_t kNameLength = 30;  // station and system names, as the dialogue takes them
constexpr std::size_t kHelpColumn = 24;  // where the descriptions of --help start
constexpr std::size_t kHelpWidth = 80;   // and where they end

constexpr std::string_view kSynopsis =
    "Usage: saotables [OPTIONS] [INPUT ...]   the tables, without questions\n"
    "       saotables [NAME ...]              the dialogue: asks for the rest\n"
    "Writes the monthly tables of fourteen ionospheric characteristics of a station\n"
    "from its SAO records.\n";
constexpr std::string_view kExitStatus =
    "Exit status: 0 tables written, 1 run-time error (reported), 2 wrong options.\n";

struct KindWord {
  std::string_view word;
  std::string_view number;
};

constexpr std::array<KindWord, 2> kScalingKinds{{{"manual", "1"}, {"automatic", "2"}}};
constexpr std::array<KindWord, 3> kEditingKinds{
    {{"edited", "1"}, {"not-edited", "2"}, {"mixed", "3"}}};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_word(std::string_view typed, std::string_view word) {
  return typed.size() == word.size() && std::equal(typed.begin(), typed.end(), word.begin(),
                                                   [](char a, char b) { return lower(a) == b; });
}

// Takes a word (in any case) or its number, and leaves the number for the option's integer.
template <std::size_t N>
CLI::Validator kind_of(const std::array<KindWord, N>& kinds) {
  return CLI::Validator(
      [&kinds](std::string& value) -> std::string {
        for (const KindWord& kind : kinds) {
          if (same_word(value, kind.word) || value == kind.number) {
            value = std::string(kind.number);
            return "";
          }
        }
        std::string choices;
        for (const KindWord& kind : kinds) {
          choices += std::string(kind.word) + " (" + std::string(kind.number) + "), ";
        }
        choices.resize(choices.size() - 2);
        return "'" + value + "' is none of " + choices;
      },
      "");
}

constexpr std::string_view kEmptyName = "the name is empty";

CLI::Validator not_empty() {
  return CLI::Validator(
      [](const std::string& value) -> std::string {
        return value.empty() ? std::string(kEmptyName) : std::string();
      },
      "");
}

// A name printed on every page stays on its line.
CLI::Validator one_line() {
  return CLI::Validator(
      [](const std::string& value) -> std::string {
        return value.find_first_of("\r\n") == std::string::npos
                   ? std::string()
                   : std::string("a name with a line end would break the pages");
      },
      "");
}

// The problem as one line of plain text: a control character typed in an argument is shown
// as \xHH.
std::string shown_on_one_line(std::string_view problem) {
  std::string text;
  for (const char c : problem) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      constexpr std::string_view kDigits = "0123456789ABCDEF";
      text += "\\x";
      text += kDigits[byte >> 4];
      text += kDigits[byte & 0x0f];
    } else {
      text += c;
    }
  }
  return text;
}

// The first kNameLength characters, blank-filled on the right, as the dialogue reads them.
void fit_name(std::string& name) { name.resize(kNameLength, ' '); }

// The options of the options mode, each bound to its field of `line`.
std::unique_ptr<CLI::App> make_app(CommandLine& line) {
  auto app = std::make_unique<CLI::App>("", "saotables");
  app->allow_extras();   // parse_command_line reports the first unknown option
  app->set_help_flag();  // declared again below, after the options, for the order of --help
  RunOptions& options = line.options;
  app->add_option("-o,--output", line.output_name,
                  "the tables (default: standard output; CON, NUL: devices)")
      ->type_name("FILE")
      ->check(not_empty());
  app->add_option("--station", options.station_name,
                  "station name on every page (first 30 characters)")
      ->type_name("NAME")
      ->check(one_line());
  app->add_option("--system", options.system_name, "ionosonde system name (first 30 characters)")
      ->type_name("NAME")
      ->check(one_line());
  app->add_option("--scaling", options.scaling_type, "manual | automatic (or 1 | 2)")
      ->type_name("KIND")
      ->transform(kind_of(kScalingKinds));
  app->add_option("--editing", options.editing_type, "edited | not-edited | mixed (or 1 | 2 | 3)")
      ->type_name("KIND")
      ->transform(kind_of(kEditingKinds));
  app->add_option("--export", line.export_folder,
                  "also the month as CSV, JSON, SVG plots and index.html in DIR (made if missing)")
      ->type_name("DIR")
      ->check(not_empty());
  app->add_flag("-q,--quiet", line.quiet, "no notices (mixed months, crowded days)");
  app->set_help_flag("-h,--help", "this usage, then exit 0");
  app->set_version_flag("--version", std::string(version_text()), "name and version, then exit 0");
  app->add_option("INPUT", line.inputs, "SAO files and folders, in turn; '-' or none: stdin")
      ->type_name("")
      ->check(not_empty());
  return app;
}

// "-o, --output FILE": the names and value of one option as --help shows them.
std::string option_label(const CLI::Option& option) {
  if (option.get_positional()) return option.get_name();
  std::string label =
      option.get_snames().empty() ? "    " : "-" + option.get_snames().front() + ", ";
  label += "--" + option.get_lnames().front();
  if (option.get_type_size() != 0 && !option.get_type_name().empty()) {
    label += " " + option.get_type_name();
  }
  return label;
}

// One option of --help: its label, and from kHelpColumn on its description, wrapped at the
// blanks to lines of kHelpWidth.
void add_help_line(std::string& text, const std::string& label, std::string_view description) {
  std::string line = "  " + label;
  line.resize(std::max(line.size() + 1, kHelpColumn), ' ');
  while (line.size() + description.size() > kHelpWidth) {
    const std::size_t blank = description.rfind(' ', kHelpWidth - line.size());
    if (blank == std::string_view::npos || blank == 0) break;
    text += line + std::string(description.substr(0, blank)) + "\n";
    description.remove_prefix(blank + 1);
    line.assign(kHelpColumn, ' ');
  }
  text += line + std::string(description) + "\n";
}

}  // namespace

bool has_option(std::span<const std::string> arguments) {
  return std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
    return argument.size() > 1 && argument.front() == '-';
  });
}

ParsedCommandLine parse_command_line(std::span<const std::string> arguments) {
  ParsedCommandLine parsed;
  const auto usage_error = [&parsed](const std::string& problem) {
    parsed.action = CommandAction::usage_error;
    parsed.problem = shown_on_one_line(problem);
    return parsed;
  };
  // What follows the first "--" is inputs whatever it looks like; CLI11 sees what precedes it
  // (and would hand it back among the unknown arguments otherwise).
  const auto end_of_options = std::find(arguments.begin(), arguments.end(), "--");
  const std::unique_ptr<CLI::App> app = make_app(parsed.line);
  std::vector<std::string> reversed(std::make_reverse_iterator(end_of_options),
                                    arguments.rend());  // CLI11 takes them last first
  try {
    app->parse(std::move(reversed));
  } catch (const CLI::CallForHelp&) {
    parsed.action = CommandAction::help;
    return parsed;
  } catch (const CLI::CallForVersion&) {
    parsed.action = CommandAction::version;
    return parsed;
  } catch (const CLI::ParseError& error) {
    return usage_error(error.what());
  }
  const std::vector<std::string> unknown = app->remaining();
  if (!unknown.empty()) return usage_error("unknown option " + unknown.front());
  if (end_of_options != arguments.end()) {
    for (auto input = std::next(end_of_options); input != arguments.end(); ++input) {
      if (input->empty()) return usage_error("INPUT: " + std::string(kEmptyName));
      parsed.line.inputs.push_back(*input);
    }
  }
  fit_name(parsed.line.options.station_name);
  fit_name(parsed.line.options.system_name);
  return parsed;
}

std::string help_text() {
  CommandLine unused;
  const std::unique_ptr<CLI::App> app = make_app(unused);
  std::string text(kSynopsis);
  text += "\nOptions:\n";
  const std::vector<const CLI::Option*> options = std::as_const(*app).get_options();
  for (const bool positional : {false, true}) {  // the options, then the inputs
    for (const CLI::Option* option : options) {
      if (option->get_positional() == positional) {
        add_help_line(text, option_label(*option), option->get_description());
      }
    }
  }
  add_help_line(text, "--", "ends the options: every argument after it is an INPUT");
  text += "\n";
  text += kExitStatus;
  return text;
}

std::string version_text() { return std::string("saotables ") + SAOTABLES_VERSION + "\n"; }

std::string usage_error_text(const std::string& problem) {
  return "saotables: " + problem + " (see saotables --help)\n";
}

}  // namespace saotables
