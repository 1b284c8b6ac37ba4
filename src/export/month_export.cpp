#include "export/month_export.hpp"

#include <memory>

#include "core/replacement_file.hpp"
#include "export/characteristic_labels.hpp"
#include "export/csv_export.hpp"
#include "export/export_folder.hpp"
#include "export/html_report.hpp"
#include "export/json_export.hpp"
#include "export/month_description.hpp"
#include "export/month_plot.hpp"
#include "export/month_tables.hpp"

namespace saotables {

namespace {

// Each file replaces its old self whole, only once it is complete.
void write_whole_file(const std::string& folder, std::string_view name, std::string_view bytes) {
  ReplacementFile file = begin_replacement(export_path(folder, name));
  write_replacement(file, bytes);
  commit_replacement(file);
}

}  // namespace

void export_month(const std::string& folder, MonthStore& store, const RunOptions& options,
                  float latitude, float longitude) {
  make_export_folder(folder);
  const auto tables = std::make_unique<MonthTables>();
  read_month_tables(store, *tables);
  const MonthDescription description = describe_month(store, options, latitude, longitude);

  write_whole_file(folder, "hourly.csv", hourly_csv(description, *tables));
  write_whole_file(folder, "statistics.csv", statistics_csv(*tables));
  write_whole_file(folder, "month.json", month_json(description, *tables));

  // Each plot goes into its file and into the page, which is written section by section.
  ReplacementFile page = begin_replacement(export_path(folder, "index.html"));
  write_replacement(page, html_start(description, *tables));
  for (int k = 1; k <= kCharacteristics; ++k) {
    const CharacteristicMonth& month = tables->characteristics[k];
    const std::string plot = month_plot_svg(k, month, tables->days, description);
    write_whole_file(folder, characteristic_labels()[k].file_stem + ".svg",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + plot + "\n");
    write_replacement(page, html_section(k, *tables, plot));
  }
  write_replacement(page, html_end());
  commit_replacement(page);
}

}  // namespace saotables
