#include "export/archive_export.hpp"

#include <string_view>
#include <vector>

#include "core/replacement_file.hpp"
#include "export/archive_curves.hpp"
#include "export/archive_page.hpp"
#include "export/archive_plot.hpp"
#include "export/characteristic_labels.hpp"
#include "export/csv_export.hpp"
#include "export/export_files.hpp"
#include "export/export_folder.hpp"
#include "export/left_out_export.hpp"
#include "export/page_frame.hpp"
#include "export/text_escape.hpp"

namespace saotables {

namespace {

struct ArchiveContent {
  std::span<const MonthOverview> months;
  const ArchiveNames& names;
  const ArchiveRun& run;
  LeftOutInputs left_out;  // the count and the first of run.left_out, for the page
};

void plot_of(const ArchiveContent& archive, int k, XmlWriter& svg) {
  write_archive_plot(svg, k, archive.months, archive.names.station);
}

void curves_of(const ArchiveContent& archive, int k, XmlWriter& svg) {
  write_archive_curves(svg, k, archive.months, archive.names.station);
}

// The page holds the plots again, each made anew as its section is written, and goes to the
// file in parts as they fill.
void write_page(const ArchiveContent& archive, const WritePart& write) {
  std::string part;
  XmlWriter html(part, write);
  archive_html_start(html, archive.names, archive.months,
                     {archive.left_out, archive.run.repeats_dropped});
  for (int k = 1; k <= kCharacteristics; ++k) {
    archive_html_section(html, k, archive.months, archive.names.station);
  }
  html.markup(page_end());
  html.flush();
}

// The files of the overview, in the order they are written.
const std::vector<ExportFile<ArchiveContent>>& archive_files() {
  static const std::vector<ExportFile<ArchiveContent>> files = family_files<ArchiveContent>(
      {{"months.csv",
        [](const ArchiveContent& archive, const WritePart& write) {
          write(months_csv({}));  // the header; then a month at a time
          for (std::size_t i = 0; i < archive.months.size(); ++i) {
            write(months_csv(archive.months.subspan(i, 1), CsvHeader::left_out));
          }
        }},
       {std::string(kLeftOutFile),
        [](const ArchiveContent& archive, const WritePart& write) {
          write_left_out_csv(archive.run.left_out, write);
        }}},
      {{"", plot_of}, {"curves-", curves_of}}, write_page);
  return files;
}

}  // namespace

std::string month_export_folder(const std::string& folder, YearMonth month) {
  return export_path(folder, year_month_text(month));
}

std::vector<std::string> archive_file_names() { return export_names(archive_files()); }

void export_archive(const std::string& folder, std::span<const MonthOverview> months,
                    const RunOptions& options, const ArchiveRun& run) {
  MadeFolders made = make_export_folder(folder);
  const ArchiveNames names{display_name(options.station_name), display_name(options.system_name)};
  // Each file is written beside its old self and set aside before the next is begun; they
  // replace their old selves together at the end, each whole.
  std::vector<ReplacementFile> files;
  write_export_files(folder, archive_files(),
                     ArchiveContent{months, names, run, first_left_out(run.left_out)}, files);
  std::vector<ReplacementFile*> together;
  for (ReplacementFile& file : files) together.push_back(&file);
  commit_replacements(together);
  keep_made_folders(made);
}

}  // namespace saotables
