/*
 * Keeps a run's output files from being its inputs, files of its own export, or one file for two
 * months. Names are compared by what they lead to: by the identity of the file where it exists,
 * else by the normalised path. The free functions check or guard names known before the months are
 * written and word the errors. MonthFilesGuard checks month by month, and remembers in its tables
 * which month and station took each name and each file, so its answers depend on the calls before.
 */
#include "writing/output_guard.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "core/run_error.hpp"
#include "export/archive_export.hpp"
#include "export/export_folder.hpp"
#include "export/month_export.hpp"
#include "writing/name_template.hpp"

namespace saotables {

namespace {

// Where a name leads: its file where it exists, else its path made absolute and plain.
struct Place {
  // The status means something only where this is true; same_place relies on it.
  bool found = false;
  struct stat status {};
  std::string path;
};

// An empty name is the current folder, as the parent path of a bare file name is. Trailing slashes
// go, so that "out/" and "out" compare equal, but the root keeps its own.
Place place_of(const std::string& name) {
  Place place;
  place.found = ::stat(name.empty() ? "." : name.c_str(), &place.status) == 0;
  std::error_code ignored;
  place.path = std::filesystem::absolute(name.empty() ? "." : name, ignored).lexically_normal();
  while (place.path.size() > 1 && place.path.back() == '/') place.path.pop_back();
  return place;
}

// Where one of them is not there yet, its path is where it will be once its folders are made
// ("DIR/new/.." is DIR).
bool same_place(const Place& a, const Place& b) {
  // Two existing names are compared as files, so that a link and its target count as one place
  // although their paths differ.
  if (a.found && b.found) return same_file(a.status, b.status);
  return a.path == b.path;
}

// What the caller found is appended to the usual message of a file already open.
[[noreturn]] void fail_in_export_folder(const std::string& name, std::string_view what) {
  RunError error = open_error(kErrorFileAlreadyOpen, name);
  error.message += what;
  throw error;
}

constexpr std::string_view kInputNeverWritten =
    ": the output file is one of the inputs, which are never written";

// Which inputs are looked up: the files named as inputs, or every file of the inputs.
enum class InputsLookedUp { named, every };

// The input files, as the system knows them: those named, or every one.
std::vector<FileIdentity> input_identities(const MonthInputs& inputs, InputsLookedUp which) {
  // Standard input has no path to look up and is left out either way. An input that cannot be
  // looked up is passed over without an error.
  const bool every = which == InputsLookedUp::every;
  std::vector<FileIdentity> identities;
  for (std::size_t i = 0; i < input_count(inputs); ++i) {
    struct stat status {};
    if ((every || inputs.entries[i].folder == MonthInputs::kNamedFile) &&
        inputs.entries[i].folder != MonthInputs::kStandardInput &&
        ::stat(input_path(inputs, i).c_str(), &status) == 0) {
      identities.push_back(identity_of(status));
    }
  }
  return identities;
}

// FNV-1a over the bytes, on from `hash`.
std::uint64_t hashed(std::string_view bytes, std::uint64_t hash = 14695981039346656037ULL) {
  for (const char c : bytes) {
    // The cast keeps a byte above 127 from being sign-extended, which would change the upper bits
    // of the hash as well.
    hash ^= static_cast<unsigned char>(c);
    // The product wraps modulo 2 to the 64th, which is defined for unsigned numbers and which the
    // hash relies on.
    hash *= 1099511628211ULL;
  }
  return hash;
}

// Takes the month's file into `files`; F6413 when another month has it already.
void take_month_file(SortedTable<MonthFile, month_file_key>& files, const MonthFile& file,
                     const std::string& name);

[[noreturn]] void fail_second_month(const std::string& name, YearMonth first, YearMonth second) {
  RunError error = open_error(kErrorFileAlreadyOpen, name);
  error.message += ": " + year_month_text(first) + " and " + year_month_text(second) +
                   " would both be written to this file; {year} in the name tells them apart";
  throw error;
}

// Two stations' same month into one file, each station's months apart.
[[noreturn]] void fail_second_station(const std::string& name, YearMonth month,
                                      const StationCode& first, const StationCode& second) {
  RunError error = open_error(kErrorFileAlreadyOpen, name);
  error.message += ": " + year_month_text(month) + " of " + station_code_text(first) +
                   " and of " + station_code_text(second) +
                   " would both be written to this file; {station} in its own name tells "
                   "them apart";
  throw error;
}

void take_month_file(SortedTable<MonthFile, month_file_key>& files, const MonthFile& file,
                     const std::string& name) {
  // Where the key is taken already, add gives back the entry that holds it, and the file is
  // refused only if that entry is of another month or station. The same month of the same station
  // may come again, as when it is written a second time.
  const auto [taken, added] = files.add(file);
  if (added) return;
  // The month is compared first, so a clash of both month and station is reported as one of
  // months.
  if (taken->month != file.month) fail_second_month(name, taken->month, file.month);
  if (taken->station != file.station) {
    fail_second_station(name, file.month, taken->station, file.station);
  }
}

// Whether the template's names tell every month (and station) apart: a month's name has its
// year and its month in their places, and its station's code, which all have one width (five
// characters; NOCODE's six make a name longer, never the same).
bool tells_months_apart(std::string_view name_template, bool by_station) {
  // "{year}-{month}.txt" is enough for months written together, but not by station: there it needs
  // {station} too, or two stations' 2004-03 would share a name.
  const TemplateFields fields = template_fields(name_template);
  return fields.year && fields.month && (fields.station || !by_station);
}

}  // namespace

// Three checks, as no single one finds every clash: the output is the folder itself; it has an
// export's name in that folder, though neither file need exist yet; or it is an existing export
// file under another name, such as a link.
void refuse_output_in_export_folder(const std::string& output_name, const std::string& folder,
                                    const std::vector<std::string>& export_names) {
  if (device_of_name(output_name) != OutputDevice::file) return;
  const Place output = place_of(output_name);
  const Place export_folder = place_of(folder);
  if (same_place(output, export_folder)) {
    fail_in_export_folder(output_name, ": the output file is the export folder");
  }
  const std::filesystem::path output_path(output_name);
  const std::string base = output_path.filename();
  const bool named_as_export =
      std::find(export_names.begin(), export_names.end(), base) != export_names.end();
  // The parent folders are compared as places, so "./out/x" is found to be in "out" too.
  if (named_as_export && same_place(place_of(output_path.parent_path()), export_folder)) {
    fail_in_export_folder(output_name, ": the output file is a file of the export");
  }
  // An output not yet on disk cannot be another name of an existing export file.
  if (!output.found) return;
  for (const std::string& export_name : export_names) {
    struct stat status {};
    const std::string path = export_path(folder, export_name);
    if (::stat(path.c_str(), &status) == 0 && same_file(status, output.status)) {
      fail_in_export_folder(output_name, ": the output file is a file of the export");
    }
  }
}

GuardedOutput guard_of(const OutputFile& output) {
  GuardedOutput guard;
  // The output's regular file on disk when it exists: the file the pages will take the place
  // of (not the new file a replacement writes them to first), or the file they are written into.
  struct stat status {};
  const bool replacing = output.replacement && !output.replacement->direct;
  const bool found = replacing ? ::stat(output.replacement->target.c_str(), &status) == 0
                               : output.device == OutputDevice::file && output.fd >= 0 &&
                                     ::fstat(output.fd, &status) == 0;
  // With no file on disk the guard stays empty, as no input can be a file that does not exist.
  if (found) guard_status(guard, output.name, status);
  return guard;
}

GuardedOutput guard_written_files(const OutputFile& output, MonthInputs& inputs,
                                  const std::string& export_folder) {
  GuardedOutput written = guard_of(output);
  if (!export_folder.empty()) {
    // The export's files are guarded along with the output, since an input may be one left by an
    // earlier export into the same folder.
    for (const std::string& name : export_file_names()) {
      guard_file(written, export_path(export_folder, name));
    }
  }
  // Checks the input already open; the guard is returned so that later inputs can be held against
  // it.
  refuse_guarded_input(inputs.fd, written);
  return written;
}

void refuse_output_in_export(const RunPlan& plan) {
  if (plan.export_folder.empty() || is_standard_stream(plan.output_name)) return;
  if (plan.mode != RunMode::each_month) {
    refuse_output_in_export_folder(plan.output_name, plan.export_folder, export_file_names());
    return;
  }
  // One month stands for all of them, as the name and the month's export folder vary together:
  // with the export folder "out", "out/{year}-{month}/t.txt" is tried as "out/2000-01/t.txt".
  // {station} stays unfilled here.
  const YearMonth tried{2000, 1};
  const std::string name = fill_output_template(plan.output_name, tried);
  try {
    refuse_output_in_export_folder(name, month_export_folder(plan.export_folder, tried),
                                   export_file_names());
    // The archive's own files go into the export folder itself, beside the months' folders, so
    // they are checked apart.
    refuse_output_in_export_folder(name, plan.export_folder, archive_file_names());
  } catch (RunError& error) {
    // The error names the template as the user gave it, not the name made up for the trial month.
    error.file = error.location = plan.output_name;
    throw;
  }
}

void explain_refused_output(RunError& error, const std::string& output_name,
                            const std::string& export_folder) {
  // Errors are matched by the file they name. Those about the output itself end here, so only an
  // error about another file is compared with the export's paths.
  if (error.file == output_name) {
    if (error.number == kErrorIsDirectory) {
      error.message += ": the tables are written to a file, and this name is a folder";
    } else if (error.number == kErrorFileAlreadyOpen) {
      error.message += kInputNeverWritten;
    }
    return;
  }
  if (export_folder.empty() || error.number != kErrorFileAlreadyOpen) return;
  for (const std::string& name : export_file_names()) {
    if (error.file == export_path(export_folder, name)) {
      error.message += ": the export writes this file, and it is one of the inputs, which are "
                       "never written";
      return;
    }
  }
}

// The named inputs are looked up once, here. The last part of the template is judged on its own as
// well: "{year}/{month}.txt" tells months apart as a whole, but its "{month}.txt" does not, so two
// year folders that are one folder would give one file. A template without a slash is its own last
// part.
MonthFilesGuard::MonthFilesGuard(const MonthInputs& inputs, std::string_view output_template,
                                 bool by_station)
    : inputs_(inputs),
      named_(input_identities(inputs, InputsLookedUp::named)),
      names_apart_(tells_months_apart(output_template, by_station)),
      last_names_apart_(tells_months_apart(
          output_template.substr(output_template.find_last_of('/') + 1), by_station)) {}

void MonthFilesGuard::refuse_input(const std::string& name) {
  struct stat link {};
  struct stat status {};
  // A name that leads to no file, a dangling link included, cannot be an existing input.
  if (::lstat(name.c_str(), &link) != 0 || ::stat(name.c_str(), &status) != 0) return;
  const FileIdentity identity = identity_of(status);
  bool input = std::find(named_.begin(), named_.end(), identity) != named_.end();
  // Looking up every input costs a stat for each, so it is put off until the name is a symbolic
  // link or its file has more than one hard link. Other files are compared with the named inputs
  // only.
  if (!input && S_ISREG(status.st_mode) && (S_ISLNK(link.st_mode) || status.st_nlink > 1)) {
    // Looked up at most once and kept for the months that follow.
    if (!every_) every_ = input_identities(inputs_, InputsLookedUp::every);
    input = std::find(every_->begin(), every_->end(), identity) != every_->end();
  }
  if (!input) return;
  RunError error = open_error(kErrorFileAlreadyOpen, name);
  error.message += kInputNeverWritten;
  throw error;
}

void MonthFilesGuard::refuse_second_month(const std::string& name, YearMonth month,
                                          const StationCode& station) {
  // A template that tells the months apart needs no table of names.
  if (names_apart_) return;
  take_month_file(names_, {hashed(name), month, station}, name);
}

// Finds two different names that lead to one file through their folders, as when one folder is a
// link to another. The folder is looked up on disk, so where it does not exist yet nothing is
// checked or remembered.
void MonthFilesGuard::refuse_same_file(const std::string& name, YearMonth month,
                                       const StationCode& station) {
  if (last_names_apart_) return;
  const std::filesystem::path path(name);
  struct stat folder {};
  if (::stat(path.has_parent_path() ? path.parent_path().c_str() : ".", &folder) != 0) return;
  // The folder's device and inode stand in for its path, and the hash runs on from them over the
  // file's own name: device 5, inode 77 and "t.txt" are hashed as "5:77/t.txt". The separators
  // keep the numbers from running into each other or into the name.
  const std::string folder_identity =
      std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino) + "/";
  take_month_file(files_,
                  {hashed(path.filename().string(), hashed(folder_identity)), month, station},
                  name);
}

}  // namespace saotables
