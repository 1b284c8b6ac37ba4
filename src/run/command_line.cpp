#include "run/command_line.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "core/fitted_name.hpp"
#include "input/input_folder.hpp"
#include "writing/name_template.hpp"

namespace saotables {

namespace {

#ifndef SAOTABLES_VERSION
#define SAOTABLES_VERSION "unknown"
#endif

constexpr std::size_t kHelpColumn = 24;  // where the descriptions of --help start
constexpr std::size_t kHelpWidth = 80;   // and where they end

constexpr std::string_view kSynopsis =
    "Usage: saotables [OPTIONS] [INPUT ...]   the tables, without questions\n"
    "       saotables [NAME ...]              the dialogue: asks for the rest\n"
    "Writes the monthly tables of fourteen ionospheric characteristics of a station\n"
    "from its SAO records.\n";
constexpr std::string_view kExitStatus =
    "Exit status: 0 tables written, 1 run-time error (reported), 2 wrong options,\n"
    "3 tables written with inputs left out (--keep-going).\n";

struct KindWord {
  std::string_view word;
  std::string_view number;
};

constexpr std::array<KindWord, 2> kScalingKinds{{{"manual", "1"}, {"automatic", "2"}}};
constexpr std::array<KindWord, 3> kEditingKinds{
    {{"edited", "1"}, {"not-edited", "2"}, {"mixed", "3"}}};

// What the parser records for an option given without its value. No argument holds this byte
// sequence in practice; one that did would read as the option without a value.
constexpr std::string_view kNoValue = "\x01\x02no value\x02\x01";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_word(std::string_view typed, std::string_view word) {
  return typed.size() == word.size() && std::equal(typed.begin(), typed.end(), word.begin(),
                                                   [](char a, char b) { return lower(a) == b; });
}

// A word (in any case) or its number as the number; "" when it is none of them.
template <std::size_t N>
std::int16_t kind_number(const std::string& value, const std::array<KindWord, N>& kinds) {
  for (const KindWord& kind : kinds) {
    if (same_word(value, kind.word) || value == kind.number) {
      return static_cast<std::int16_t>(kind.number[0] - '0');
    }
  }
  return 0;
}

template <std::size_t N>
std::string none_of(const std::string& value, const std::array<KindWord, N>& kinds) {
  std::string choices;
  for (const KindWord& kind : kinds) {
    choices += std::string(kind.word) + " (" + std::string(kind.number) + "), ";
  }
  choices.resize(choices.size() - 2);
  return "given '" + value + "', which is none of " + choices;
}

constexpr std::string_view kEmptyName = "given an empty name";
constexpr std::string_view kNameWithLineEnd =
    "given a name with a line end, which would break the pages";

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

// Takes the value of an option into its field of `line`; returns what is wrong with it after
// the option's name ("" when nothing is).
using TakeValue = std::string (*)(const std::string& value, RunPlan& line);

std::string take_file_name(const std::string& value, std::string& field) {
  if (value.empty()) return std::string(kEmptyName);
  field = value;
  return "";
}

std::string take_page_name(const std::string& value, std::string& field) {
  if (value.find_first_of("\r\n") != std::string::npos) return std::string(kNameWithLineEnd);
  field = fitted_name(value, kPageNameWidth);
  return "";
}

template <std::size_t N>
std::string take_kind(const std::string& value, const std::array<KindWord, N>& kinds,
                      std::int16_t& field) {
  field = kind_number(value, kinds);
  return field == 0 ? none_of(value, kinds) : "";
}

// The options that take a value, in the order of --help.
struct ValueOption {
  std::string_view names;
  std::string_view value_name;
  std::string_view description;
  TakeValue take;
  bool repeatable = false;  // may be given several times, each value taken
};

// A station's code, five letters or digits in either case, or NOCODE.
std::string take_code(const std::string& value, RunPlan& line) {
  const std::optional<StationCode> code = named_station_code(value);
  if (!code) {
    return "given '" + value + "', which is no station code (five letters or digits, or NOCODE)";
  }
  if (std::find(line.codes.begin(), line.codes.end(), *code) == line.codes.end()) {
    line.codes.push_back(*code);
  }
  return "";
}

const std::array<ValueOption, 8> kValueOptions{{
    {"-o,--output", "FILE", "the tables (default: standard output; CON, NUL: devices)",
     [](const std::string& value, RunPlan& line) {
       return take_file_name(value, line.output_name);
     }},
    {"--station", "NAME", "station name on every page (first 30 characters; else the records' name)",
     [](const std::string& value, RunPlan& line) {
       line.station_given = true;
       return take_page_name(value, line.options.station_name);
     }},
    {"--system", "NAME", "ionosonde system name (first 30 characters; else the records' name)",
     [](const std::string& value, RunPlan& line) {
       line.system_given = true;
       return take_page_name(value, line.options.system_name);
     }},
    {"--scaling", "KIND", "manual | automatic (or 1 | 2)",
     [](const std::string& value, RunPlan& line) {
       return take_kind(value, kScalingKinds, line.options.scaling_type);
     }},
    {"--editing", "KIND", "edited | not-edited | mixed (or 1 | 2 | 3)",
     [](const std::string& value, RunPlan& line) {
       return take_kind(value, kEditingKinds, line.options.editing_type);
     }},
    {"--export", "DIR",
     "also the month as CSV, JSON, SVG plots and index.html in DIR (made if missing)",
     [](const std::string& value, RunPlan& line) {
       return take_file_name(value, line.export_folder);
     }},
    {"--month", "YYYY-MM", "that month's tables, whatever month the first sounding is of",
     [](const std::string& value, RunPlan& line) -> std::string {
       if (read_year_month_text(value, line.month)) {
         line.mode = RunMode::chosen_month;
         return "";
       }
       return "given '" + value + "', which is no month YYYY-MM";
     }},
    {"--code", "CODE",
     "only the soundings of this station (URSI code; may be given again for more stations)",
     take_code, true},
}};

// The options that take no value, in the order of --help; each sets its field.
struct FlagOption {
  std::string_view names;
  std::string_view description;
  void (*take)(RunPlan& line);
};

const std::array<FlagOption, 7> kFlagOptions{{
    {"--each-month",
     "every month of the inputs, oldest first; -o then names each month's tables with {year} "
     "and {month}, --export DIR each month's folder DIR/YYYY-MM and the archive's overview",
     [](RunPlan& line) { line.mode = RunMode::each_month; }},
    {"-r,--recursive", "a folder stands also for the SAO files of its subfolders, at any depth",
     [](RunPlan& line) { line.recursive = true; }},
    {"-k,--keep-going",
     "an input that cannot be opened or read to its end is reported and left out, and the run "
     "goes on with the next; the tables are then written with exit status 3",
     [](RunPlan& line) { line.keep_going = true; }},
    {"--drop-repeats",
     "of soundings with the same station and time stamp (to the second) only the first read "
     "is tabulated; the others are counted",
     [](RunPlan& line) { line.drop_repeats = true; }},
    {"-q,--quiet", "no notices (mixed months, crowded days, repeats), no progress",
     [](RunPlan& line) { line.quiet = true; }},
    {"--all-notices", "every notice, not the first ten of each kind and a count",
     [](RunPlan& line) { line.all_notices = true; }},
    {"--progress", "the progress line on standard error even when it is no terminal",
     [](RunPlan& line) { line.progress = true; }},
}};

constexpr std::string_view kInputDescription = "SAO files and folders, in turn; '-' or none: stdin";

// The options, as the parser sees them: it only finds each option's values (every one it is
// given, kNoValue where a value is missing); parse_command_line checks and takes them.
struct Options {
  std::unique_ptr<CLI::App> app;
  std::array<CLI::Option*, kValueOptions.size()> values{};
  std::array<CLI::Option*, kFlagOptions.size()> flags{};
  std::vector<std::string> inputs;
};

std::unique_ptr<Options> make_options() {
  auto options = std::make_unique<Options>();
  options->app = std::make_unique<CLI::App>("", "saotables");
  CLI::App& app = *options->app;
  app.allow_extras();   // parse_command_line reports the first unknown option
  app.set_help_flag();  // declared again below, after the options, for the order of --help
  for (std::size_t i = 0; i < kValueOptions.size(); ++i) {
    const ValueOption& option = kValueOptions[i];
    const std::string description(option.description);
    options->values[i] = app.add_option(std::string(option.names), description)
                             ->type_name(std::string(option.value_name))
                             ->expected(0, 1)
                             ->allow_extra_args(false)
                             ->default_str(std::string(kNoValue))
                             ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }
  for (std::size_t i = 0; i < kFlagOptions.size(); ++i) {
    const std::string description(kFlagOptions[i].description);
    options->flags[i] = app.add_flag(std::string(kFlagOptions[i].names), description)
                            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }
  app.set_help_flag("-h,--help", "this usage, then exit 0");
  app.set_version_flag("--version", std::string(version_text()), "name and version, then exit 0");
  app.add_option("INPUT", options->inputs, std::string(kInputDescription))->type_name("");
  return options;
}

// The arguments as the parser takes them, last first: "--name=" gives the option an empty
// value (the parser would take the next argument instead).
std::vector<std::string> arguments_for_parser(std::span<const std::string> arguments) {
  std::vector<std::string> reversed;
  for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument) {
    if (argument->size() > 3 && argument->starts_with("--") && argument->back() == '=' &&
        argument->find('=') == argument->size() - 1) {
      reversed.emplace_back();
      reversed.push_back(argument->substr(0, argument->size() - 1));
    } else {
      reversed.push_back(*argument);
    }
  }
  return reversed;
}

// What is wrong with the values the parser found, "" when nothing is; takes them into `line`.
std::string take_values(const Options& options, RunPlan& line) {
  for (std::size_t i = 0; i < kValueOptions.size(); ++i) {
    const CLI::Option& option = *options.values[i];
    if (option.count() == 0) continue;
    const std::string name = "--" + option.get_lnames().front();
    if (option.count() > 1 && !kValueOptions[i].repeatable) return name + " given twice";
    for (const std::string& value : option.results()) {
      if (value == kNoValue) return name + " needs a value";
      const std::string problem = kValueOptions[i].take(value, line);
      if (!problem.empty()) return name + " " + problem;
    }
  }
  for (std::size_t i = 0; i < kFlagOptions.size(); ++i) {
    const CLI::Option& flag = *options.flags[i];
    const std::string name = "--" + flag.get_lnames().front();
    if (flag.count() > 1) return name + " given twice";
    if (flag.count() == 1 && flag.results().front() != "true") return name + " takes no value";
    if (flag.count() == 1) kFlagOptions[i].take(line);
  }
  return "";
}

// What is wrong with the months and the output's template together, "" when nothing is; fills
// the template of a chosen month.
std::string take_months(RunPlan& line) {
  if (line.mode == RunMode::each_month && line.month.month != 0) {
    return "--each-month given with --month";
  }
  const TemplateFields fields = template_fields(line.output_name);
  if (fields.station && line.mode != RunMode::each_month) {
    return "--output with {station} needs --each-month";
  }
  if (line.mode == RunMode::each_month) {
    if (!fields.month && !is_standard_stream(line.output_name)) {
      return "--output needs {month} with --each-month, as in tables-{year}-{month}.txt";
    }
    line.output_folders = OutputFolders::made;
  } else if (fields.year || fields.month) {
    if (line.month.month == 0) return "--output with {year} or {month} needs --each-month or --month";
    line.output_name = fill_output_template(line.output_name, line.month);
    line.output_folders = OutputFolders::made;
  }
  if (over_chosen_months(line) && is_sao_file_name(line.output_name)) {
    return "--output given the name of an input file (.sao, .sao.gz, .xml, .xml.gz), which "
           "would be read as one";
  }
  // The folders of every name are made where missing, as the export's are.
  line.output_folders = OutputFolders::made;
  return "";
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
  const std::unique_ptr<Options> options = make_options();
  try {
    options->app->parse(arguments_for_parser({arguments.begin(), end_of_options}));
  } catch (const CLI::CallForHelp&) {
    parsed.action = CommandAction::help;
    return parsed;
  } catch (const CLI::CallForVersion&) {
    parsed.action = CommandAction::version;
    return parsed;
  } catch (const CLI::ParseError&) {
    // Every option takes any value and may be given any number of times here, so the parser
    // has nothing left to refuse; should it refuse something, it is said in this program's
    // words.
    return usage_error("the options cannot be read as --help shows them");
  }
  const std::vector<std::string> unknown = options->app->remaining();
  if (!unknown.empty()) return usage_error("unknown option " + unknown.front());
  std::string problem = take_values(*options, parsed.plan);
  if (problem.empty()) problem = take_months(parsed.plan);
  if (!problem.empty()) return usage_error(problem);
  parsed.plan.inputs = options->inputs;
  if (end_of_options != arguments.end()) {
    parsed.plan.inputs.insert(parsed.plan.inputs.end(), std::next(end_of_options),
                              arguments.end());
  }
  if (std::find(parsed.plan.inputs.begin(), parsed.plan.inputs.end(), "") !=
      parsed.plan.inputs.end()) {
    return usage_error("INPUT " + std::string(kEmptyName));
  }
  return parsed;
}

std::string help_text() {
  const std::unique_ptr<Options> parser = make_options();
  std::string text(kSynopsis);
  text += "\nOptions:\n";
  const std::vector<const CLI::Option*> options = std::as_const(*parser->app).get_options();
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
