/*
 * Computes a month's tables once, feeds them to the export and to the pages, and commits only
 * after both have been produced. An exception on the way skips the commit. A separate wrapper runs
 * a reading with its notices buffered and ends the buffering on return and on exception alike.
 */
#include "run/month_writing.hpp"

#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

#include "export/month_description.hpp"
#include "export/month_export.hpp"
#include "report/table_page_writer.hpp"
#include "stats/month_tables.hpp"

namespace saotables {

namespace {

constexpr std::size_t kNoticeBlock = std::size_t{1} << 16;  // the notices' bytes a write

}  // namespace

MonthOverview write_month(const MonthStore& store, float latitude, float longitude,
                          OutputFile& output, const RunOptions& options,
                          const std::string& export_folder, bool more_follow) {
  const std::unique_ptr<const MonthTables> tables = compute_month_tables(store);
  std::optional<MonthExport> exported;
  if (!export_folder.empty()) {
    exported.emplace(export_month(export_folder, store, *tables, options, latitude, longitude));
  }
  write_table_pages(output, store, *tables, options, latitude, longitude);
  std::vector<ReplacementFile*> together;
  if (exported) {
    for (ReplacementFile& file : exported->files) together.push_back(&file);
  }
  // While more months follow, output stays uncommitted; otherwise it is committed along with the
  // exports, or with an empty list when there is no export folder.
  if (more_follow) {
    // Standard output takes the next month's pages; the exports take their places now.
    if (exported) commit_replacements(together);
  } else {
    commit_output_file(output, together);
  }
  if (exported) keep_made_folders(exported->folders);
  return month_overview(describe_month(store, options, latitude, longitude), *tables);
}

void with_notices_held(Console& notices, const std::function<void()>& read) {
  // Declared outside the try so that the buffer outlives the holding on both paths.
  std::unique_ptr<char[]> room;
  // Only a result of 1 means a terminal, so a failing isatty call also leads to buffering.
  if (!notices.silent && ::isatty(notices.fd) != 1) {
    room = std::make_unique_for_overwrite<char[]>(kNoticeBlock);
    hold_console_writes(notices, std::span(room.get(), kNoticeBlock));
  }
  try {
    read();
  } catch (...) {
    end_console_holding(notices);
    throw;
  }
  end_console_holding(notices);
}

}  // namespace saotables
