#include "export/month_export.hpp"

#include <vector>

#include "core/replacement_file.hpp"
#include "export/characteristic_labels.hpp"
#include "export/csv_export.hpp"
#include "export/export_folder.hpp"
#include "export/html_report.hpp"
#include "export/json_export.hpp"
#include "export/month_description.hpp"
#include "export/month_plot.hpp"

namespace saotables {

void export_month(const std::string& folder, const MonthStore& store, const MonthTables& tables,
                  const RunOptions& options, float latitude, float longitude) {
  make_export_folder(folder);
  const MonthDescription description = describe_month(store, options, latitude, longitude);

  // Every file is written beside its old self and they replace their old selves together at
  // the end, each whole; their bytes start for the disk as soon as they are written.
  std::vector<ReplacementFile> files;
  const auto begin_file = [&](std::string_view name) {
    files.push_back(begin_replacement(export_path(folder, name)));
    return files.size() - 1;
  };
  const auto write_file = [&](std::string_view name, std::string_view bytes) {
    ReplacementFile& file = files[begin_file(name)];
    write_replacement(file, bytes);
    start_flushing(file);
  };
  write_file("hourly.csv", hourly_csv(description, tables));
  write_file("statistics.csv", statistics_csv(tables));
  ReplacementFile& json = files[begin_file("month.json")];
  write_month_json(description, tables,
                   [&json](std::string_view part) { write_replacement(json, part); });
  start_flushing(json);

  // Each plot goes into its file and into the page, which is written section by section.
  const std::size_t page = begin_file("index.html");
  write_replacement(files[page], html_start(description, tables));
  for (int k = 1; k <= kCharacteristics; ++k) {
    const std::string plot = month_plot_svg(k, tables.characteristics[k], tables.days, description);
    write_file(characteristic_labels()[k].file_stem + ".svg",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + plot + "\n");
    write_replacement(files[page], html_section(k, description, tables, plot));
  }
  write_replacement(files[page], html_end());
  commit_replacements(files);
}

}  // namespace saotables
