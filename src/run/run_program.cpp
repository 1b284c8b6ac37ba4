#include "run/run_program.hpp"

#include <unistd.h>

#include <array>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "core/checked_write.hpp"
#include "core/month_in_hand.hpp"
#include "core/removal_on_signal.hpp"
#include "core/run_error.hpp"
#include "core/run_options.hpp"
#include "core/run_plan.hpp"
#include "export/export_folder.hpp"
#include "input/input_source.hpp"
#include "input/month_inputs.hpp"
#include "month/sounding_tally.hpp"
#include "reading/first_month_reading.hpp"
#include "report/held_notices.hpp"
#include "report/reading_progress.hpp"
#include "run/archive_run.hpp"
#include "run/command_line.hpp"
#include "run/dialogue.hpp"
#include "run/left_out_notices.hpp"
#include "run/sounding_notices.hpp"
#include "sao/sao_record.hpp"
#include "writing/month_writing.hpp"
#include "writing/output_guard.hpp"
#include "writing/output_opening.hpp"

namespace saotables {

namespace {

constexpr std::size_t kAnswerBuffer = 4096;
// The name of standard error in error reports of an options run (standard input's is
// input_path's, standard output's standard_output_file's).
constexpr std::string_view kStandardErrorName = "stderr";

constexpr std::array<std::string_view, 3> kScalingMenu{
    "Scaling Type", "      - Enter 1 for Manual scaling ",
    "      - Enter 2 for Automatic scaling "};
constexpr std::array<std::string_view, 4> kEditingMenu{
    "Data Editing ", "      - Enter 1 for Edited ", "      - Enter 2 for Not-edited",
    "      - Enter 3 for Mixed"};

// What a run has open; closed when the run ends, however it ends. The standard streams stay
// open.
struct RunFiles {
  std::optional<MonthInputs> inputs;  // closes the input it has open
  std::optional<MadeFolders> output_folders;  // removed again, where empty, unless kept
  std::optional<OutputFile> output;
  GuardedOutput written;              // the files the run writes, as the inputs must not be
  RunFiles() = default;
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;
  ~RunFiles() {
    if (output) close_output_file(*output);
  }
};

// Every input in turn, into the month, the notices held (report/held_notices.hpp); the lines
// that sum them up come last, after a failed reading too.
void read_inputs(MonthInHand& month, RunFiles& files, SoundingReport& report,
                 ReadingProgress* progress = nullptr, FirstMonthStations* stations = nullptr,
                 LeftOutNotices* left_out = nullptr) {
  const auto end_reading = [&] {
    if (progress != nullptr) end_progress(progress->display);
    report.unusable_stamps = month.store->unusable_stamp_count;
    show_notice_summary(report);
    if (left_out != nullptr) show_left_out_summary(*left_out);
  };
  const InputHandling handling =
      left_out != nullptr ? options_input_handling(*left_out, *files.inputs) : InputHandling{};
  with_notices_held(report.console, [&] {
    auto record = std::make_unique<SaoRecord>();
    try {
      read_first_month(*files.inputs, files.written, *record, month, report.tally,
                       [&](const SoundingFiling& filing, const MonthStore& store) {
                         show_filing_notice(report, filing, store, MixedMonths::shown);
                         if (progress != nullptr) {
                           note_record(*progress, files.inputs->open_index, files.inputs->fd_size);
                         }
                       },
                       stations, handling);
    } catch (...) {
      end_reading();
      throw;
    }
    end_reading();
  });
  files.inputs.reset();  // read: their descriptors are free for the files written now
}

// ---- the dialogue ----

void run_dialogue(const std::vector<std::string>& arguments, InputSource& answers,
                  Console& console, RunFiles& files, int unseen_questions_fd) {
  MonthInHand month = empty_month_in_hand();
  DialogueStreams dialogue{answers, console, arguments, 0, unseen_questions_fd};
  RunOptions& options = month.options;
  options.input_file_name = ask_text(dialogue, "Enter name of input file.", "A", 40);
  const std::string input_name = name_to_open(dialogue, options.input_file_name, 10);
  files.inputs.emplace(open_month_inputs({input_name}, InputDash::file_name));

  options.output_file_name = ask_text(dialogue, "Enter name of output file.", "A", 40);
  const std::string output_name = name_to_open(dialogue, options.output_file_name, 3);
  files.output = open_output_file(output_name, console, files.inputs->fd);
  files.written = guard_written_files(*files.output, *files.inputs);

  const int width = static_cast<int>(kPageNameWidth);
  options.station_name = ask_text(dialogue, "Enter ionosonde station name, A30", "A30", width);
  options.system_name = ask_text(dialogue, "Enter ionosonde system name, A30", "A30", width);
  options.scaling_type = ask_menu(dialogue, kScalingMenu, 1, 2);
  options.editing_type = ask_menu(dialogue, kEditingMenu, 1, 3);

  SoundingReport report = dialogue_report(console);
  read_inputs(month, files, report);
  write_month(month, *files.output, "");
}

// ---- the options ----

// Returns the exit status of the run, whose tables are written: 0, or 3 with inputs left out.
int run_options(const RunPlan& plan, const ProgramStreams& streams, Console& notices,
                Console& pages, RunFiles& files) {
  refuse_output_in_export(plan);
  LeftOutNotices left_out{notices, !plan.all_notices, plan.keep_going};
  if (plan.keep_going && !plan.export_folder.empty()) start_keeping(left_out.kept);
  if (over_chosen_months(plan)) {
    run_months(plan, streams.output, notices, pages, left_out);
    return written_status(left_out);
  }
  MonthInHand month = empty_month_in_hand(keeps_record_values(plan));
  SoundingReport report = options_report(notices, plan, Repeats::counted);
  files.inputs.emplace(open_month_inputs(plan.inputs, InputDash::standard_input, plan.recursive,
                                         first_input_opening(left_out)));
  FirstMonthStations stations;
  stations.run.chosen = plan.codes;
  if (plan.output_folders == OutputFolders::made && !is_standard_stream(plan.output_name)) {
    files.output_folders.emplace(make_folders_of_file(plan.output_name));
  }
  try {
    if (is_standard_stream(plan.output_name)) {
      files.output = standard_output_file(streams.output, pages);
    } else {
      files.output = open_output_file(plan.output_name, pages, files.inputs->fd);
    }
    files.written = guard_written_files(*files.output, *files.inputs, plan.export_folder);
    ReadingProgress progress =
        start_reading_progress(notices, input_count(*files.inputs),
                               files.inputs->fd_size, plan.progress, plan.quiet);
    read_inputs(month, files, report, &progress, &stations, &left_out);
  } catch (RunError& error) {
    explain_refused_output(error, files.output ? files.output->name : plan.output_name,
                           plan.export_folder);
    throw;
  }
  if (!has_sounding(*month.store)) throw no_sounding_error(plan);
  refuse_two_stations(plan, stations.run, month.month);
  month.options = page_options(plan, report.tally.names);
  month.left_out = run_left_out(left_out.kept);  // the export's folder is the run's
  write_month(month, *files.output, plan.export_folder);
  show_count_line(notices, other_stations_text(stations.other_stations));
  if (files.output_folders) keep_folders_in_use(*files.output_folders);
  return written_status(left_out);
}

// ---- the end of every run ----

// Runs the action, which returns the exit status of a run that ends without an error, and ends
// the run: the consoles' owed line ends, and on an error its report on standard error.
// Returns the exit status.
template <typename Action>
int finish_run(Action&& action, std::span<Console* const> consoles, RunFiles& files,
               int error_fd) {
  const auto end_consoles = [&] {
    for (Console* console : consoles) console_end_run(*console);
  };
  try {
    const int status = action();
    end_consoles();
    return status;
  } catch (const RunError& error) {
    try {
      end_consoles();
      if (files.output) abandon_output_file(*files.output);
    } catch (const RunError&) {
      // The run is ending with the first error's report; a second failure adds nothing.
    }
    wrote_all_bytes(error_fd, format_report(error));
  } catch (const std::bad_alloc&) {
    wrote_all_bytes(error_fd, "\r\nsaotables(memory) : run-time error: out of memory\r\n");
  } catch (const std::exception& fault) {
    // A fault of the program itself: reported, never a crash.
    wrote_all_bytes(error_fd, std::string("\r\nsaotables(internal) : run-time error: ") +
                            fault.what() + "\r\n");
  }
  return 1;
}

int run_dialogue_mode(const std::vector<std::string>& arguments, const ProgramStreams& streams) {
  Console console;
  console.fd = streams.output;
  console.interactive = ::isatty(streams.input) == 1 && ::isatty(streams.output) == 1;
  InputSource answers = make_file_source(streams.input, "CON", SourceKind::console, kAnswerBuffer);
  RunFiles files;
  const std::array<Console*, 1> consoles{&console};
  const bool questions_unseen = ::isatty(streams.input) == 1 && ::isatty(streams.output) != 1;
  const int hint_fd = questions_unseen ? streams.error : -1;
  return finish_run(
      [&] {
        run_dialogue(arguments, answers, console, files, hint_fd);
        return 0;
      },
      consoles, files, streams.error);
}

int run_options_mode(const std::vector<std::string>& arguments, const ProgramStreams& streams) {
  const ParsedCommandLine parsed = parse_command_line(arguments);
  switch (parsed.action) {
    case CommandAction::help:
      return wrote_all_bytes(streams.output, help_text()) ? 0 : 1;
    case CommandAction::version:
      return wrote_all_bytes(streams.output, version_text()) ? 0 : 1;
    case CommandAction::usage_error:
      wrote_all_bytes(streams.error, usage_error_text(parsed.problem));
      return 2;
    case CommandAction::tables:
      break;
  }
  // Notices go to standard error: standard output may carry the tables.
  Console notices{streams.error, std::string(kStandardErrorName)};
  notices.silent = parsed.plan.quiet;
  Console pages{streams.output, "CON"};  // the device CON
  RunFiles files;
  const std::array<Console*, 2> consoles{&notices, &pages};
  return finish_run([&] { return run_options(parsed.plan, streams, notices, pages, files); },
                    consoles, files, streams.error);
}

}  // namespace

int run_saotables(const std::vector<std::string>& arguments, const ProgramStreams& streams) {
  return has_option(arguments) ? run_options_mode(arguments, streams)
                               : run_dialogue_mode(arguments, streams);
}

int run_program(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  remove_files_on_signal();
  return run_saotables(arguments, ProgramStreams{});
}

}  // namespace saotables
