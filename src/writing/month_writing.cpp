/*
 * Turns one month's store into tables, and these into pages and exports. Both entry points build
 * the export files before any of them takes its place, and call keep_folders_in_use only after the
 * commit. The pages go into an output the caller has opened, which stays uncommitted here when
 * more months follow.
 */
#include "writing/month_writing.hpp"

#include <memory>
#include <optional>
#include <vector>

#include "export/month_description.hpp"
#include "export/month_export.hpp"
#include "report/table_page_writer.hpp"
#include "stats/month_tables.hpp"

namespace saotables {

namespace {

// The pointers lead into exported.files, so the MonthExport must outlive them and its files must
// not move meanwhile.
std::vector<ReplacementFile*> files_of(MonthExport& exported) {
  std::vector<ReplacementFile*> files;
  for (ReplacementFile& file : exported.files) files.push_back(&file);
  return files;
}

MonthExport export_of(const MonthInHand& month, const MonthTables& tables,
                      const std::string& folder, const MonthPageLinks& links,
                      const LeftOutRows& left_out) {
  return export_month(folder, *month.store, tables, month.options, month.position.latitude,
                      month.position.longitude, links, left_out);
}

}  // namespace

MonthOverview write_month(const MonthInHand& month, OutputFile& output,
                          const std::string& export_folder, MoreMonths more,
                          const MonthPageLinks& links, OverviewKeeping keeping) {
  const std::unique_ptr<const MonthTables> tables = compute_month_tables(*month.store);
  std::optional<MonthExport> exported;
  if (!export_folder.empty()) {
    exported.emplace(export_of(month, *tables, export_folder, links, month.left_out));
  }
  write_table_pages(output, *month.store, *tables, month.options, month.position.latitude,
                    month.position.longitude);
  std::vector<ReplacementFile*> together;
  if (exported) together = files_of(*exported);
  if (more == MoreMonths::follow) {
    // Standard output takes the next month's pages; the exports take their places now.
    if (exported) commit_replacements(together);
  } else {
    // Without an export `together` is empty and the output is committed alone.
    commit_output_file(output, together);
  }
  if (exported) keep_folders_in_use(exported->folders);
  // The overview is made after the commit, so a failure in it leaves the month's new files in
  // place.
  if (keeping.keeper == nullptr) return {};
  return month_overview(describe_month(*month.store, month.options, month.position.latitude,
                                       month.position.longitude),
                        *tables, *keeping.keeper, keeping.slot);
}

void write_month_exports(const MonthInHand& month, const std::string& folder,
                         const LeftOutRows& left_out) {
  const std::unique_ptr<const MonthTables> tables = compute_month_tables(*month.store);
  MonthExport exported = export_of(month, *tables, folder, {}, left_out);
  commit_replacements(files_of(exported));
  keep_folders_in_use(exported.folders);
}

}  // namespace saotables
