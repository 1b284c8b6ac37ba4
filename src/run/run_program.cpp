#include "run/run_program.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/month_store.hpp"
#include "core/removal_on_signal.hpp"
#include "core/run_error.hpp"
#include "core/run_options.hpp"
#include "core/year_month.hpp"
#include "export/archive_export.hpp"
#include "export/export_folder.hpp"
#include "export/month_export.hpp"
#include "input/input_source.hpp"
#include "input/month_inputs.hpp"
#include "reading/month_reading.hpp"
#include "report/table_page_writer.hpp"
#include "run/archive_run.hpp"
#include "run/command_line.hpp"
#include "run/dialogue.hpp"
#include "run/month_writing.hpp"
#include "run/reading_progress.hpp"
#include "run/output_files.hpp"
#include "run/output_template.hpp"
#include "run/sounding_notices.hpp"
#include "sao/sao_record.hpp"
#include "stats/month_tables.hpp"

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
  std::optional<OutputFile> output;
  GuardedOutput written;              // the files the run writes, as the inputs must not be
  RunFiles() = default;
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;
  ~RunFiles() {
    if (output && !output->replacement && output->fd > 2) ::close(output->fd);
  }
};

// The month as the inputs fill it and the pages take it: the store, and the record reader's
// record, which keeps the station's position as the last record gave it.
struct Month {
  std::unique_ptr<MonthStore> store = std::make_unique<MonthStore>();
  std::unique_ptr<SaoRecord> record = std::make_unique<SaoRecord>();
  Month() { initialise(*store); }
};

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Every input in turn, into the month, the notices held (run/month_writing.hpp); the lines
// that sum them up come last, after a failed reading too.
void read_inputs(Month& month, RunFiles& files, SoundingReport& report,
                 ReadingProgress* progress = nullptr) {
  with_notices_held(report.console, [&] {
    MonthStore& store = *month.store;
    try {
      read_month_records(*files.inputs, files.written, *month.record,
                         [&](const SaoRecord& record) {
                           file_and_report(record, store, report);
                           if (progress != nullptr) note_record(*progress, *files.inputs);
                         });
    } catch (...) {
      if (progress != nullptr) end_progress(progress->display);
      show_notice_summary(report);
      throw;
    }
    if (progress != nullptr) end_progress(progress->display);
    show_notice_summary(report);
  });
  files.inputs.reset();  // read: their descriptors are free for the files written now
}

// The files the run writes, guarded against the inputs from now on: the tables file, and the
// files of the export folder where they exist. The first input is open already.
void guard_written_files(RunFiles& files, const std::string& export_folder = "") {
  files.written = guard_of(*files.output);
  if (!export_folder.empty()) {
    for (const std::string& name : export_file_names()) {
      guard_file(files.written, export_path(export_folder, name));
    }
  }
  refuse_guarded_input(files.inputs->fd, files.written);
}

// The month's pages (and exports), the station's position as the last record gave it.
void write_pages(const Month& month, OutputFile& output, const RunOptions& options,
                 const std::string& export_folder = "") {
  write_month(*month.store, month.record->constants[3], month.record->constants[4], output,
              options, export_folder);
}

// ---- the dialogue ----

void run_dialogue(const std::vector<std::string>& arguments, InputSource& answers,
                  Console& console, RunFiles& files) {
  Month month;
  DialogueStreams dialogue{answers, console, arguments};
  RunOptions options;
  options.input_file_name = ask_text(dialogue, "Enter name of input file.", "A", 40);
  const std::string input_name = name_to_open(dialogue, options.input_file_name, 10);
  files.inputs.emplace(open_month_inputs({input_name}, false));

  options.output_file_name = ask_text(dialogue, "Enter name of output file.", "A", 40);
  const std::string output_name = name_to_open(dialogue, options.output_file_name, 3);
  files.output = open_output_file(output_name, console, files.inputs->fd);
  guard_written_files(files);

  options.station_name = ask_text(dialogue, "Enter ionosonde station name, A30", "A30", 30);
  options.system_name = ask_text(dialogue, "Enter ionosonde system name, A30", "A30", 30);
  options.scaling_type = ask_menu(dialogue, kScalingMenu, 1, 2);
  options.editing_type = ask_menu(dialogue, kEditingMenu, 1, 3);

  SoundingReport report = dialogue_report(console);
  read_inputs(month, files, report);
  write_pages(month, *files.output, options);
}

// ---- the options ----

// An output name refused in an options run says why in a sentence of its own.
void explain_refused_output(RunError& error, std::string_view output_name) {
  if (error.file != output_name) return;
  if (error.number == kErrorIsDirectory) {
    error.message += ": the tables are written to a file, and this name is a folder";
  } else if (error.number == kErrorFileAlreadyOpen) {
    error.message += ": the output file is one of the inputs, which are never written";
  }
}

// An export file refused as one of the inputs says so too.
void explain_refused_export(RunError& error, const std::string& export_folder) {
  if (export_folder.empty() || error.number != kErrorFileAlreadyOpen) return;
  for (const std::string& name : export_file_names()) {
    if (error.file == export_path(export_folder, name)) {
      error.message += ": the export writes this file, and it is one of the inputs, which are "
                       "never written";
      return;
    }
  }
}

// A chosen month's output name, or every month's of a template, that the export would write
// over (its folder, one of its files, with --each-month a file of the archive's overview) is
// refused before anything is read. The template is tried on one month: where it puts that
// month's tables it puts every month's, beside that month's export.
void refuse_months_output_in_export(const CommandLine& line) {
  if (line.export_folder.empty() || is_standard_stream(line.output_name)) return;
  if (!line.each_month) {
    refuse_output_in_export_folder(line.output_name, line.export_folder, export_file_names());
    return;
  }
  const YearMonth tried{2000, 1};
  const std::string name = fill_output_template(line.output_name, tried);
  try {
    refuse_output_in_export_folder(name, month_export_folder(line.export_folder, tried),
                                   export_file_names());
    refuse_output_in_export_folder(name, line.export_folder, archive_file_names());
  } catch (RunError& error) {
    error.file = error.location = line.output_name;
    throw;
  }
}

void run_options(const CommandLine& line, const ProgramStreams& streams, Console& notices,
                 Console& pages, RunFiles& files) {
  if (line.month.month != 0 || line.each_month) {
    refuse_months_output_in_export(line);
    run_months(line, streams.output, notices, pages);
    return;
  }
  Month month;
  if (!line.export_folder.empty() && !is_standard_stream(line.output_name)) {
    refuse_output_in_export_folder(line.output_name, line.export_folder, export_file_names());
  }
  SoundingReport report =
      options_report(notices, line.all_notices, !line.station_given || !line.system_given);
  files.inputs.emplace(open_month_inputs(line.inputs, true, line.recursive));
  try {
    if (is_standard_stream(line.output_name)) {
      files.output = standard_output_file(streams.output, pages);
    } else {
      files.output = open_output_file(line.output_name, pages, files.inputs->fd);
    }
    guard_written_files(files, line.export_folder);
    ReadingProgress progress =
        start_reading_progress(notices, *files.inputs, line.progress, line.quiet);
    read_inputs(month, files, report, &progress);
  } catch (RunError& error) {
    explain_refused_output(error, files.output ? files.output->name : line.output_name);
    explain_refused_export(error, line.export_folder);
    throw;
  }
  if (!has_sounding(*month.store)) throw no_sounding_report(line.inputs);
  write_pages(month, *files.output,
              with_data_names(line.options, line.station_given, line.system_given, report.names),
              line.export_folder);
}

// ---- the end of every run ----

// Runs the action and ends the run: the consoles' owed line ends, and on an error its report
// on standard error. Returns the exit status.
template <typename Action>
int finish_run(Action&& action, std::span<Console* const> consoles, RunFiles& files,
               int error_fd) {
  const auto end_consoles = [&] {
    for (Console* console : consoles) console_end_run(*console);
  };
  try {
    action();
    end_consoles();
    return 0;
  } catch (const RunError& error) {
    try {
      end_consoles();
      if (files.output) abandon_output_file(*files.output);
    } catch (const RunError&) {
      // The run is ending with the first error's report; a second failure adds nothing.
    }
    write_all(error_fd, format_report(error));
  } catch (const std::bad_alloc&) {
    write_all(error_fd, "\r\nsaotables(memory) : run-time error: out of memory\r\n");
  } catch (const std::exception& fault) {
    // A fault of the program itself: reported, never a crash.
    write_all(error_fd, std::string("\r\nsaotables(internal) : run-time error: ") +
                            fault.what() + "\r\n");
  }
  return 1;
}

int run_dialogue_mode(const std::vector<std::string>& arguments, const ProgramStreams& streams) {
  Console console;
  console.fd = streams.output;
  console.interactive = ::isatty(streams.input) == 1 && ::isatty(streams.output) == 1;
  InputSource answers = make_file_source(streams.input, "CON", true, kAnswerBuffer);
  RunFiles files;
  const std::array<Console*, 1> consoles{&console};
  return finish_run([&] { run_dialogue(arguments, answers, console, files); }, consoles, files,
                    streams.error);
}

int run_options_mode(const std::vector<std::string>& arguments, const ProgramStreams& streams) {
  const ParsedCommandLine parsed = parse_command_line(arguments);
  switch (parsed.action) {
    case CommandAction::help:
      return write_all(streams.output, help_text()) ? 0 : 1;
    case CommandAction::version:
      return write_all(streams.output, version_text()) ? 0 : 1;
    case CommandAction::usage_error:
      write_all(streams.error, usage_error_text(parsed.problem));
      return 2;
    case CommandAction::tables:
      break;
  }
  // Notices go to standard error: standard output may carry the tables.
  Console notices{streams.error, std::string(kStandardErrorName)};
  notices.silent = parsed.line.quiet;
  Console pages{streams.output, "CON"};  // the device CON
  RunFiles files;
  const std::array<Console*, 2> consoles{&notices, &pages};
  return finish_run([&] { run_options(parsed.line, streams, notices, pages, files); }, consoles,
                    files, streams.error);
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
