/*
 * Writes the overview files of an archive as one set. Each file is begun, filled and set aside in
 * turn, and only when the last is complete are they all committed together. An exception on the
 * way destroys the vector of files, which abandons those not yet committed, so the old set stays.
 */
#include "export/archive_export.hpp"

#include <string_view>
#include <vector>

#include "core/replacement_file.hpp"
#include "export/archive_page.hpp"
#include "export/archive_plot.hpp"
#include "export/characteristic_labels.hpp"
#include "export/csv_export.hpp"
#include "export/export_folder.hpp"
#include "export/text_escape.hpp"

namespace saotables {

namespace {

constexpr std::string_view kSvgStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

}  // namespace

std::string month_export_folder(const std::string& folder, YearMonth month) {
  return export_path(folder, year_month_text(month));
}

// Lists the same names, in the same order, as export_archive writes them; a file added there
// belongs here too.
std::vector<std::string> archive_file_names() {
  std::vector<std::string> names{"months.csv"};
  for (int k = 1; k <= kCharacteristics; ++k) {
    names.push_back(characteristic_labels()[k].file_stem + ".svg");
  }
  names.emplace_back("index.html");
  return names;
}

void export_archive(const std::string& folder, std::span<const MonthOverview> months,
                    const RunOptions& options) {
  MadeFolders made = make_export_folder(folder);
  const ArchiveNames names{display_name(options.station_name), display_name(options.system_name)};
  // Each file is written beside its old self and set aside before the next is begun; they
  // replace their old selves together at the end, each whole.
  std::vector<ReplacementFile> files;
  // The reference holds only until the next call, because push_back may move the vector's
  // elements. Each file is therefore finished before another is begun.
  const auto begin_file = [&](std::string_view name) -> ReplacementFile& {
    files.push_back(begin_replacement(export_path(folder, name)));
    return files.back();
  };
  {
    ReplacementFile& csv = begin_file("months.csv");
    write_replacement(csv, months_csv(months));
    set_aside_replacement(csv);
  }
  for (int k = 1; k <= kCharacteristics; ++k) {
    ReplacementFile& plot = begin_file(characteristic_labels()[k].file_stem + ".svg");
    // Only the standalone files get the XML declaration; the plots placed inside index.html go
    // without it.
    write_replacement(plot, kSvgStart);
    write_replacement(plot, archive_plot_svg(k, months, names.station));
    write_replacement(plot, "\n");
    set_aside_replacement(plot);
  }
  // The page holds the plots again, each made anew as its section is written.
  ReplacementFile& page = begin_file("index.html");
  write_replacement(page, archive_html_start(names, months));
  for (int k = 1; k <= kCharacteristics; ++k) {
    write_replacement(page, archive_html_section(k, archive_plot_svg(k, months, names.station)));
  }
  write_replacement(page, archive_html_end());
  set_aside_replacement(page);
  std::vector<ReplacementFile*> together;
  // Pointers are taken only now that the vector has stopped growing; earlier ones could dangle.
  for (ReplacementFile& file : files) together.push_back(&file);
  commit_replacements(together);
  // Reached only after the commit has succeeded; an exception before it skips this call.
  keep_made_folders(made);
}

}  // namespace saotables
