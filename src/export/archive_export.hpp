// --export DIR over many months: besides each month's folder DIR/YYYY-MM, the archive's
// overview in DIR itself: months.csv, left-out.csv (export/left_out_export.hpp), a plot per
// characteristic (<name>.svg) and index.html.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/left_out_spool.hpp"
#include "core/run_options.hpp"
#include "export/archive_overview.hpp"

namespace saotables {

// The folder of one month's export: DIR/YYYY-MM.
std::string month_export_folder(const std::string& folder, YearMonth month);

// The names of the overview's files in DIR.
std::vector<std::string> archive_file_names();

// What the overview tells of the run beyond its months: the inputs left out that its
// left-out.csv lists (and its page counts and names the first of), and whether the soundings
// that repeat a time stamp were left out (--drop-repeats) or filed.
struct ArchiveRun {
  LeftOutRows left_out;
  bool repeats_dropped = false;
};

// Creates the folder where it is missing and writes the overview of the months (oldest first)
// into it, replacing files of these names, all together once every one is written. Failures
// throw the OPEN or WRITE error naming the folder or the file.
void export_archive(const std::string& folder, std::span<const MonthOverview> months,
                    const RunOptions& options, const ArchiveRun& run = {});

}  // namespace saotables
