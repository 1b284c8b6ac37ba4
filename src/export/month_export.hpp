// --export DIR: the month written besides the tables as hourly.csv, soundings.csv (the values
// as the records give them), statistics.csv, month.json, left-out.csv (export/left_out_export.hpp),
// a plot per characteristic (<name>.svg) and index.html.
#pragma once

#include <string>
#include <vector>

#include "core/left_out_spool.hpp"
#include "core/month_store.hpp"
#include "core/replacement_file.hpp"
#include "core/run_options.hpp"
#include "export/export_folder.hpp"
#include "export/html_report.hpp"
#include "stats/month_tables.hpp"

namespace saotables {

// The names of the files an export writes into its folder.
std::vector<std::string> export_file_names();

// The exports of a month, complete, each a new file set aside beside its target, waiting to
// be committed with the tables (commit_replacements); dropped uncommitted, the new files and
// the folders made for them go again.
struct MonthExport {
  MadeFolders folders;  // declared first: it goes after the files
  std::vector<ReplacementFile> files;
};

// Creates the folder where it is missing and writes every file as a new file beside the one
// it replaces, one file at a time: the month's tables as the pages show them, described from
// the store. latitude and longitude are the station's, as the input last gave them; the page
// leads to `links` (its own data files are added to them here); left-out.csv holds `left_out`.
// Failures throw the OPEN or WRITE error naming the folder or the file.
MonthExport export_month(const std::string& folder, const MonthStore& store,
                         const MonthTables& tables, const RunOptions& options, float latitude,
                         float longitude, const MonthPageLinks& links = {},
                         const LeftOutRows& left_out = {});

}  // namespace saotables
