#include "package_readings.hpp"

#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/fitted_name.hpp"
#include "core/left_out_inputs.hpp"
#include "core/run_error.hpp"
#include "core/run_options.hpp"
#include "core/run_plan.hpp"
#include "core/station_code.hpp"
#include "input/month_inputs.hpp"
#include "month/sounding_tally.hpp"
#include "read_month.hpp"
#include "reading/archive_reading.hpp"
#include "reading/first_month_reading.hpp"
#include "reading/left_out_handling.hpp"
#include "reading/month_reading.hpp"
#include "sao/sao_record.hpp"

namespace saotables::package {

namespace {

// Ctrl-C (or another signal with a Python handler that raises) ends a long reading: every so
// many records, before each block of the inputs read and before each folder listed (where no
// record comes: a gzip of blanks, a wide tag, a tree of empty folders), the interpreter runs its
// handlers, and what they raise ends the reading.
class SignalCheck {
 public:
  void after_record() {
    if (++unchecked_ < kRecordsBetweenChecks) return;
    check_now();
  }
  void check_now() {
    unchecked_ = 0;
    const py::gil_scoped_acquire locked;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }

 private:
  static constexpr std::uint32_t kRecordsBetweenChecks = 1024;
  std::uint32_t unchecked_ = 0;
};

// The inputs the names stand for, the interpreter's handlers run before each folder is listed
// (a tree of many folders without files gives no block and no record to look after).
MonthInputs open_package_inputs(const RunPlan& plan, SignalCheck& signals) {
  return open_month_inputs(
      plan.inputs, InputDash::file_name, plan.recursive,
      first_opening(plan.keep_going),
      [&signals] { signals.check_now(); });
}

// The plan of a run over the inputs as the package's call gives it: the names on the pages
// those given, as the command line takes them, the others those the data give.
RunPlan plan_of(const std::vector<std::string>& names, const std::optional<std::string>& station,
                const std::optional<std::string>& system, const std::vector<std::string>& codes) {
  RunPlan plan;
  plan.inputs = names;
  plan.record_values = true;  // Month.soundings
  for (const std::string& text : codes) {
    std::optional<StationCode> code = station_code(text);
    if (!code && (text == "NOCODE" || text == "nocode")) code = StationCode{};
    if (!code) throw py::value_error("code: '" + text + "' is no station code (five letters or digits, or NOCODE)");
    if (std::find(plan.codes.begin(), plan.codes.end(), *code) == plan.codes.end()) {
      plan.codes.push_back(*code);
    }
  }
  plan.station_given = station.has_value();
  plan.system_given = system.has_value();
  plan.options.station_name = fitted_name(station.value_or(""), kPageNameWidth);
  plan.options.system_name = fitted_name(system.value_or(""), kPageNameWidth);
  return plan;
}

// The inputs a reading left out (with keep_going): every one, and the line that counts them;
// and the notices of the first files that end inside a record (with or without keep_going).
struct InputsLeftOut {
  std::vector<LeftOutInput> every;
  LeftOutInputs counted;
  std::vector<std::string> cut_notices;
};

// As many cut files are named as an options run names.
constexpr std::size_t kCutNoticesShown = 10;

// How the package's reading treats its inputs, as an options run does
// (reading/left_out_handling.hpp): the notices of the first files that end inside a record,
// and with keep_going every input left out, go into `left_out`.
InputHandling package_input_handling(const RunPlan& plan, const MonthInputs& inputs,
                                     InputsLeftOut& left_out) {
  LeftOutTelling telling;
  telling.cut = [&left_out](const std::string& notice) {
    if (left_out.cut_notices.size() < kCutNoticesShown) left_out.cut_notices.push_back(notice);
  };
  telling.left_out = [&left_out](std::size_t, const LeftOutInput& input) {
    left_out.every.push_back(input);
    add_left_out(left_out.counted, input);
  };
  return left_out_handling(inputs, plan.keep_going, telling);
}

SoundingTally package_tally(const RunPlan& plan, Repeats repeats) {
  SoundingTally tally = make_sounding_tally(repeats, names_from_data(plan));
  if (plan.drop_repeats) tally.repeated_stamps = RepeatedStamps::dropped;
  return tally;
}

// The month of the first sounding with a usable time stamp, as an options run without a chosen
// month reads it. The soundings the filing leaves out are counted in the store, the repeated
// time stamps in `repeated`, the soundings of stations not chosen in `other_stations`, the
// inputs left out in `left_out`.
std::shared_ptr<ReadMonth> read_first_month(const RunPlan& plan, long long& repeated,
                                            std::uint64_t& other_stations,
                                            InputsLeftOut& left_out) {
  auto month = std::make_shared<ReadMonth>();
  const py::gil_scoped_release unlocked;
  month->in_hand = empty_month_in_hand(keeps_record_values(plan));
  SoundingTally tally = package_tally(plan, Repeats::counted);
  const auto record = std::make_unique<SaoRecord>();
  SignalCheck signals;
  MonthInputs inputs = open_package_inputs(plan, signals);
  FirstMonthStations stations;
  stations.run.chosen = plan.codes;
  InputHandling handling = package_input_handling(plan, inputs, left_out);
  handling.before_block = [&signals] { signals.check_now(); };
  read_first_month(inputs, GuardedOutput{}, *record, month->in_hand, tally,
                   [&](const SoundingFiling&, const MonthStore&) { signals.after_record(); },
                   &stations, handling);
  if (!has_sounding(*month->in_hand.store)) throw no_sounding_error(plan);
  refuse_two_stations(plan, stations.run, month->in_hand.month);
  if (const MonthStations* seen = month_stations(stations.run, month->in_hand.month)) {
    const std::vector<StationCode> kept = kept_stations(stations.run, *seen);
    if (!kept.empty()) month->in_hand.station = kept.front();
  }
  repeated = tally.repeated;
  other_stations = stations.other_stations;
  month->in_hand.options = page_options(plan, tally.names);
  complete(*month, Tables::kept);
  return month;
}

// The months of an archive, as runs with --each-month (every month with a filed sounding,
// oldest first) or --month (that one month) read them, and the soundings that went into no
// month.
struct ReadMonths {
  std::vector<std::shared_ptr<ReadMonth>> months;
  std::uint64_t other_months = 0;
  std::uint64_t unusable_stamps = 0;
  std::uint64_t other_stations = 0;
};

ReadMonths read_months(const RunPlan& plan, InputsLeftOut& left_out) {
  ReadMonths read;
  const py::gil_scoped_release unlocked;
  SoundingTally tally = package_tally(plan, Repeats::not_counted);
  SignalCheck signals;
  ArchiveCallbacks callbacks;
  callbacks.month = [&](MonthInHand handed) {
    auto month = std::make_shared<ReadMonth>();
    month->in_hand = std::move(handed);
    const bool one_of_many = plan.mode == RunMode::each_month;
    complete(*month, one_of_many ? Tables::not_kept : Tables::kept);
    if (one_of_many) put_away(*month);
    read.months.push_back(std::move(month));
  };
  callbacks.outcome = [&](const ArchiveOutcome&) { signals.after_record(); };
  callbacks.mixed = [&](YearMonth month, const std::vector<StationCode>& codes, bool run) {
    throw mixed_month_error(plan, month, codes, run);
  };
  MonthInputs inputs = open_package_inputs(plan, signals);
  callbacks.inputs = package_input_handling(plan, inputs, left_out);
  callbacks.inputs.before_block = [&signals] { signals.check_now(); };
  // Each month once, oldest first, the names of the data known; an archive's every station's.
  ArchivePlan archive{true};
  archive.by_station = plan.mode == RunMode::each_month;
  const ArchiveCounts counts =
      read_archive(inputs, GuardedOutput{}, plan, tally, archive, callbacks);
  if (read.months.empty()) throw no_sounding_error(plan);
  read.other_months = counts.other_months;
  read.unusable_stamps = counts.unusable_stamps;
  read.other_stations = counts.other_stations;
  return read;
}

// The inputs left out, for Python: (rows of file, line, column, error, report; None where the
// report names none), the line that counts them ("" for none), and the notices of the files
// that end inside a record.
py::tuple left_out_rows(const InputsLeftOut& left_out) {
  py::list rows;
  const auto or_none = [](long long number) -> py::object {
    if (number == 0) return py::none();
    return py::int_(number);
  };
  for (const LeftOutInput& input : left_out.every) {
    rows.append(py::make_tuple(input.file, or_none(input.line), or_none(input.column),
                               or_none(input.number), input.report));
  }
  py::list cuts;
  for (const std::string& notice : left_out.cut_notices) cuts.append(notice);
  return py::make_tuple(rows, left_out_summary(left_out.counted), cuts);
}

// The module's readings, as the package calls them: the reading's choices, then the month or
// the months read, and the inputs left out.
struct ReadingChoices {
  bool recursive = false;
  bool keep_going = false;
  bool drop_repeats = false;
};

void take_choices(RunPlan& plan, const ReadingChoices& choices) {
  plan.recursive = choices.recursive;
  plan.keep_going = choices.keep_going;
  plan.drop_repeats = choices.drop_repeats;
}

}  // namespace

py::tuple read_first_month_call(const std::vector<std::string>& names,
                                const std::optional<std::string>& station,
                                const std::optional<std::string>& system, bool recursive,
                                const std::vector<std::string>& codes, bool keep_going,
                                bool drop_repeats) {
  long long repeated = 0;
  std::uint64_t other_stations = 0;
  RunPlan plan = plan_of(names, station, system, codes);
  take_choices(plan, {recursive, keep_going, drop_repeats});
  InputsLeftOut left_out;
  std::shared_ptr<ReadMonth> month = read_first_month(plan, repeated, other_stations, left_out);
  return py::make_tuple(month, repeated, other_stations, left_out_rows(left_out));
}

py::tuple read_months_call(const std::vector<std::string>& names,
                           const std::optional<std::string>& station,
                           const std::optional<std::string>& system,
                           const std::optional<std::pair<int, int>>& month, bool recursive,
                           const std::vector<std::string>& codes, bool keep_going,
                           bool drop_repeats) {
  RunPlan plan = plan_of(names, station, system, codes);
  plan.mode = month ? RunMode::chosen_month : RunMode::each_month;
  if (month) {
    plan.month = {static_cast<std::int16_t>(month->first),
                  static_cast<std::int16_t>(month->second)};
  }
  take_choices(plan, {recursive, keep_going, drop_repeats});
  InputsLeftOut left_out;
  ReadMonths read = read_months(plan, left_out);
  return py::make_tuple(read.months, read.other_months, read.unusable_stamps,
                        read.other_stations, left_out_rows(left_out));
}

}  // namespace saotables::package
