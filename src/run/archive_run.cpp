#include "run/archive_run.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/run_error.hpp"
#include "core/year_month.hpp"
#include "export/archive_export.hpp"
#include "export/export_folder.hpp"
#include "export/month_export.hpp"
#include "input/month_inputs.hpp"
#include "reading/archive_reading.hpp"
#include "report/progress_display.hpp"
#include "run/month_writer.hpp"
#include "run/month_writing.hpp"
#include "run/output_files.hpp"
#include "run/output_template.hpp"
#include "run/reading_progress.hpp"
#include "run/sounding_notices.hpp"

namespace saotables {

namespace {

// Makes the folders of a file name where they are missing (removed again unless kept).
MadeFolders make_folders_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos || slash == 0) return {};
  return make_export_folder(name.substr(0, slash));
}

// Two months of an archive never go into one file (a template without {year} over more than
// one year): the second is F6413 naming the file, before anything of it is written.
void refuse_second_month(std::map<std::string, YearMonth>& names_written,
                         const std::string& output_template, YearMonth month) {
  const std::string name = fill_output_template(output_template, month);
  const auto [written, added] = names_written.emplace(name, month);
  if (added || written->second == month) return;
  RunError error = make_error(kErrorFileAlreadyOpen, "OPEN", name, name);
  error.message += ": " + year_month_text(written->second) + " and " + year_month_text(month) +
                   " would both be written to this file; {year} in the name tells them apart";
  throw error;
}

using FileIdentities = std::vector<std::pair<dev_t, ino_t>>;

// The input files, as the system knows them: those named, or every one.
FileIdentities input_identities(const MonthInputs& inputs, bool every) {
  FileIdentities identities;
  for (std::size_t i = 0; i < input_count(inputs); ++i) {
    struct stat status {};
    if ((every || inputs.entries[i].folder == MonthInputs::kNamedFile) &&
        inputs.entries[i].folder != MonthInputs::kStandardInput &&
        ::stat(input_path(inputs, i).c_str(), &status) == 0) {
      identities.emplace_back(status.st_dev, status.st_ino);
    }
  }
  return identities;
}

// The files named as inputs, and every input once a month's file is a link. A folder's files
// have SAO or SAO-XML names, which no month's output may have, so only a link (symbolic, or a
// file of several names) can lead a month's file to one: only then are they all looked up, so
// that a run without such links makes no system call per input for this.
struct InputFiles {
  const MonthInputs& inputs;
  FileIdentities named;
  std::optional<FileIdentities> every;
};

// A month's output file that is one of the inputs is F6413 naming it: the inputs are never
// written.
void refuse_input_as_output(const std::string& name, InputFiles& files) {
  struct stat link {};
  struct stat status {};
  if (::lstat(name.c_str(), &link) != 0 || ::stat(name.c_str(), &status) != 0) return;
  const std::pair identity{status.st_dev, status.st_ino};
  bool input = std::find(files.named.begin(), files.named.end(), identity) != files.named.end();
  if (!input && S_ISREG(status.st_mode) && (S_ISLNK(link.st_mode) || status.st_nlink > 1)) {
    if (!files.every) files.every = input_identities(files.inputs, true);
    input = std::find(files.every->begin(), files.every->end(), identity) != files.every->end();
  }
  if (!input) return;
  RunError error = make_error(kErrorFileAlreadyOpen, "OPEN", name, name);
  error.message += ": the output file is one of the inputs, which are never written";
  throw error;
}

void show_other_months(Console& notices, std::uint64_t count) {
  if (count == 0) return;
  write_console_record(notices, " " + std::to_string(count) +
                                    (count == 1 ? " sounding of another month left out"
                                                : " soundings of other months left out"));
}

}  // namespace

void run_months(const CommandLine& line, int output_fd, Console& notices, Console& pages) {
  MonthInputs inputs = open_month_inputs(line.inputs, true, line.recursive);
  // One output for the run: standard output, or the file of a chosen month, opened before the
  // reading as every run's output is; with --each-month a file for each month as it comes.
  std::optional<OutputFile> output;
  std::optional<MadeFolders> output_folders;
  if (is_standard_stream(line.output_name)) {
    output = standard_output_file(output_fd, pages);
    refuse_guarded_input(inputs.fd, guard_of(*output));
  } else if (!line.each_month) {
    if (line.output_folders) output_folders.emplace(make_folders_of(line.output_name));
    output = open_output_file(line.output_name, pages, inputs.fd);
  }
  const GuardedOutput guard = output ? guard_of(*output) : GuardedOutput{};

  ReadingProgress progress =
      start_reading_progress(notices, inputs, line.progress, line.quiet);

  // Notices summed up as in every options run; repeated time stamps are not counted here, for
  // the soundings go to many months.
  SoundingReport report = options_report(notices, line.all_notices,
                                         !line.station_given || !line.system_given);
  report.repeats_counted = false;
  auto record = std::make_unique<SaoRecord>();
  std::vector<MonthOverview> overviews;
  std::atomic<std::uint32_t> months_written{0};
  const auto write = [&](const MonthToWrite& month) {
    std::string export_folder = line.export_folder;
    if (line.each_month && !export_folder.empty()) {
      export_folder = month_export_folder(export_folder, month.month);
    }
    MonthOverview overview;
    if (output) {
      overview = write_month(*month.store, month.latitude, month.longitude, *output,
                             month.options, export_folder, line.each_month);
    } else {
      const std::string name = fill_output_template(line.output_name, month.month);
      MadeFolders folders = make_folders_of(name);
      OutputFile file = open_output_file(name, pages, -1);
      try {
        overview = write_month(*month.store, month.latitude, month.longitude, file,
                               month.options, export_folder);
      } catch (...) {
        abandon_output_file(file);
        throw;
      }
      keep_made_folders(folders);
    }
    // A month written again (its soundings came again later) replaces its first overview.
    std::erase_if(overviews, [&](const MonthOverview& m) { return m.month == month.month; });
    overviews.push_back(overview);
    ++months_written;
  };
  // Months written into files of their own are written beside the reading; standard output
  // and a chosen month's one file as they come, in the run's order.
  std::optional<MonthWriter> writer;
  if (!output) writer.emplace(write);
  std::map<std::string, YearMonth> names_written;  // each month's file, by its name
  InputFiles input_files{inputs, input_identities(inputs, false), std::nullopt};
  const auto hand_on = [&](const ArchiveMonth& month) {
    if (line.month.month != 0 && !has_sounding(month.store)) {
      throw no_sounding_report(line.inputs, "no sounding of " + year_month_text(month.month) +
                                                " with a usable time stamp");
    }
    if (!output) {
      refuse_second_month(names_written, line.output_name, month.month);
      refuse_input_as_output(fill_output_template(line.output_name, month.month), input_files);
    }
    if (!line.export_folder.empty()) {  // a chosen month's export goes into the folder itself
      const std::string folder = line.each_month
                                     ? month_export_folder(line.export_folder, month.month)
                                     : line.export_folder;
      for (const std::string& file : export_file_names()) {
        refuse_input_as_output(export_path(folder, file), input_files);
      }
    }
    end_progress(progress.display);
    console_end_run(notices);  // the notices so far come before the month's pages
    MonthToWrite copy{month.month, std::make_unique<MonthStore>(month.store), month.latitude,
                      month.longitude,
                      with_data_names(line.options, line.station_given, line.system_given,
                                      report.names)};
    if (writer) {
      writer->hand_over(std::move(copy));
    } else {
      write(copy);
    }
    progress.counts.months_written = months_written;
  };
  ArchivePlan plan;
  plan.chosen = line.month;
  plan.all_at_end = line.each_month && output.has_value();  // standard output: oldest first
  ArchiveCallbacks callbacks;
  callbacks.month = hand_on;
  callbacks.outcome = [&](const ArchiveOutcome& outcome) {
    note_data_names(report, *record);
    if (outcome.store != nullptr) show_filing_notice(report, outcome.filing, *outcome.store, false);
    note_record(progress, inputs);
  };
  ArchiveCounts counts;
  try {
    with_notices_held(notices, [&] {
      try {
        counts = read_archive(inputs, guard, *record, plan, callbacks);
      } catch (...) {
        show_notice_summary(report);
        throw;
      }
      show_notice_summary(report);
    });
    if (writer) writer->finish();
    if (months_written == 0) throw no_sounding_report(line.inputs);
    if (line.each_month && output) commit_output_file(*output);
  } catch (...) {
    end_progress(progress.display);
    writer.reset();  // the month being written is finished first
    if (output) abandon_output_file(*output);
    throw;
  }
  end_progress(progress.display);
  if (output_folders) keep_made_folders(*output_folders);
  if (line.each_month && !line.export_folder.empty()) {
    std::sort(overviews.begin(), overviews.end(),
              [](const MonthOverview& a, const MonthOverview& b) { return a.month < b.month; });
    export_archive(line.export_folder, overviews,
                   with_data_names(line.options, line.station_given, line.system_given,
                                   report.names));
  }
  show_other_months(notices, counts.other_months);
}

}  // namespace saotables
