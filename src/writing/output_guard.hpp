// The one guard of what a run may not write: an input (also through links), the files of its
// own export, or two months in one file. Each check throws F6413 naming the output before
// anything of it is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_error.hpp"
#include "core/run_plan.hpp"
#include "core/sorted_table.hpp"
#include "core/station_code.hpp"
#include "core/year_month.hpp"
#include "input/month_inputs.hpp"
#include "report/output_file.hpp"
#include "core/file_identity.hpp"

namespace saotables {

// The output file as the inputs must not be it.
GuardedOutput guard_of(const OutputFile& output);

// The files a run writes, guarded against the inputs from now on: the tables' file, and the
// files of the export folder where they exist. F6413 when the open input is one of them.
GuardedOutput guard_written_files(const OutputFile& output, MonthInputs& inputs,
                                  const std::string& export_folder = "");

// F6413 naming the output when the output name is the export folder itself or one of the
// files the export writes into it (`export_names`), whether these exist yet or not.
void refuse_output_in_export_folder(const std::string& output_name, const std::string& folder,
                                    const std::vector<std::string>& export_names);

// A run's tables name (a chosen month's, or every month's of a template) that its export would
// write over (its folder, one of its files, with RunMode::each_month a file of the archive's
// overview) is refused before anything is read. The template is tried on one month: where it
// puts that month's tables it puts every month's, beside that month's export.
void refuse_output_in_export(const RunPlan& plan);

// An error of opening the tables' output (named `output_name`) or of the export, of an
// options run, told in a sentence of its own: a folder, or one of the inputs.
void explain_refused_output(RunError& error, const std::string& output_name,
                            const std::string& export_folder);

// A month's file, as the guard keeps it: a hash of its name (or of its folder and last name)
// and the month given it first, with its station where each station's months are apart.
struct MonthFile {
  std::uint64_t key = 0;
  YearMonth month;
  StationCode station;
};

inline std::uint64_t month_file_key(const MonthFile& file) { return file.key; }

// The months of a run and the files they go to, as the inputs must not be any of them and
// no two months may share one. The files named as inputs are known from the start; every
// input is looked up only once a month's file is a link (symbolic, or a file of several
// names): a folder's files have SAO or SAO-XML names, which no month's output may have, so
// only a link can lead a month's file to one. Where the template's every name (or every last
// name) holds {year} and {month}, and {station} where each station's months are apart, no two
// months' names (or last names) are alike, and none is kept.
class MonthFilesGuard {
 public:
  explicit MonthFilesGuard(const MonthInputs& inputs, std::string_view output_template = {},
                           bool by_station = false);

  // F6413 when `name` is one of the inputs: they are never written.
  void refuse_input(const std::string& name);
  // F6413 when `name` was given to another month before (or to another station's month, where
  // `station` is given: each station's months apart).
  void refuse_second_month(const std::string& name, YearMonth month,
                           const StationCode& station = {});
  // F6413 when `name` leads to the file of another month (through '..' or linked folders),
  // or of another station's: its folder (made by then) and its last name are compared. Called
  // by the one thread that writes the months, as refuse_second_month is by the reading's.
  void refuse_same_file(const std::string& name, YearMonth month,
                        const StationCode& station = {});

 private:
  const MonthInputs& inputs_;
  std::vector<FileIdentity> named_;
  std::optional<std::vector<FileIdentity>> every_;
  bool names_apart_ = false;       // every month's name is its own
  bool last_names_apart_ = false;  // and its last name too
  // Each month's file, by a hash of its name, and by a hash of its folder's identity and its
  // last name: 24 bytes a month, where names may be alike.
  SortedTable<MonthFile, month_file_key> names_;
  SortedTable<MonthFile, month_file_key> files_;
};

}  // namespace saotables
