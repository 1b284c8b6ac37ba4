// The plan of a run, made once from what the user asked (the command line, or the Python
// call's arguments) and read by every room below the driver: what is read, which months are
// tabulated, where the tables and exports go, where the names on the pages come from, and
// which notices are shown.
#pragma once

#include <string>
#include <vector>

#include "core/run_options.hpp"
#include "core/station_code.hpp"
#include "core/year_month.hpp"

namespace saotables {

// Which months a run tabulates.
enum class RunMode {
  dialogue,       // the questions, then the month of the first sounding
  first_month,    // the month of the first sounding with a usable time stamp
  chosen_month,   // the month chosen (RunPlan::month), whatever month the first sounding is of
  each_month,     // every month of the inputs, each with its own outputs
};

// Whether the folders above the tables' file are made where they are missing: they are for a
// name from a template, which never names a device either.
enum class OutputFolders { existing, made };

struct RunPlan {
  RunMode mode = RunMode::first_month;
  // The inputs, read in this order; "-" is standard input.
  std::vector<std::string> inputs;
  bool recursive = false;  // folders stand for the SAO files of their subfolders too
  std::vector<StationCode> codes;  // only these stations' soundings (NOCODE: an empty code);
                                   // empty: every station's
  bool keep_going = false;    // an input that fails is reported and left out (exit status 3)
  bool drop_repeats = false;  // of soundings with one station and time stamp, the first filed

  // The outputs.
  std::string output_name;    // the tables; empty or "-": standard output. With
                              // RunMode::each_month a name template (writing/name_template.hpp)
  OutputFolders output_folders = OutputFolders::existing;
  std::string export_folder;  // also the month as CSV, JSON, plots and a page; "" none
  bool record_values = false;  // the values as the records give them kept without an export
                               // too (the Python package reads them)
  YearMonth month;            // RunMode::chosen_month: the month tabulated

  // The names on the pages: those given; the others the data give.
  RunOptions options;           // station, system, scaling and editing as the pages take them
  bool station_given = false;   // else the name the records give
  bool system_given = false;

  // The notices.
  bool quiet = false;        // no notices on standard error
  bool all_notices = false;  // every notice, not the first ten of each kind
  bool progress = false;     // the progress display even off a terminal (not with quiet)
};

// Whether the run tabulates chosen months (--month, --each-month) rather than the first.
inline bool over_chosen_months(const RunPlan& plan) {
  return plan.mode == RunMode::chosen_month || plan.mode == RunMode::each_month;
}

// Whether the stores keep the values as the records give them: for an export, or when asked.
inline bool keeps_record_values(const RunPlan& plan) {
  return plan.record_values || !plan.export_folder.empty();
}

// Whether the names the data give are wanted: a name the user did not give.
inline bool names_from_data(const RunPlan& plan) {
  return !plan.station_given || !plan.system_given;
}

// Whether the output name stands for standard output: none, or "-".
inline bool is_standard_stream(const std::string& name) { return name.empty() || name == "-"; }

}  // namespace saotables
