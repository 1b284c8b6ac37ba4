#include "export/month_export.hpp"

#include <string_view>

#include "export/characteristic_labels.hpp"
#include "export/csv_export.hpp"
#include "export/html_report.hpp"
#include "export/json_export.hpp"
#include "export/month_description.hpp"
#include "export/month_plot.hpp"

namespace saotables {

namespace {

constexpr std::string_view kSvgStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string plot_file_name(int k) { return characteristic_labels()[k].file_stem + ".svg"; }

}  // namespace

std::vector<std::string> export_file_names() {
  std::vector<std::string> names{"hourly.csv", "statistics.csv", "month.json"};
  for (int k = 1; k <= kCharacteristics; ++k) names.push_back(plot_file_name(k));
  names.emplace_back("index.html");
  return names;
}

MonthExport export_month(const std::string& folder, const MonthStore& store,
                         const MonthTables& tables, const RunOptions& options, float latitude,
                         float longitude) {
  MonthExport exported{make_export_folder(folder), {}};
  const MonthDescription description = describe_month(store, options, latitude, longitude);

  // Each file is written beside its old self and set aside (closed) before the next is begun,
  // so that one descriptor at a time is open for them; they replace their old selves together
  // with the tables, each whole.
  const auto write_file = [&](std::string_view name, const auto& write_parts) {
    exported.files.push_back(begin_replacement(export_path(folder, name)));
    ReplacementFile& file = exported.files.back();
    write_parts([&file](std::string_view part) { write_replacement(file, part); });
    set_aside_replacement(file);
  };
  const auto whole = [](std::string bytes) {
    return [bytes = std::move(bytes)](const auto& write) { write(bytes); };
  };
  write_file("hourly.csv", whole(hourly_csv(description, tables)));
  write_file("statistics.csv", whole(statistics_csv(tables)));
  write_file("month.json", [&](const auto& write) { write_month_json(description, tables, write); });
  for (int k = 1; k <= kCharacteristics; ++k) {
    write_file(plot_file_name(k), [&](const auto& write) {
      write(kSvgStart);
      write(month_plot_svg(k, tables.characteristics[k], tables.days, description));
      write("\n");
    });
  }
  // The page holds the plots again, each made anew as its section is written.
  write_file("index.html", [&](const auto& write) {
    write(html_start(description, tables));
    for (int k = 1; k <= kCharacteristics; ++k) {
      const std::string plot =
          month_plot_svg(k, tables.characteristics[k], tables.days, description);
      write(html_section(k, description, tables, plot));
    }
    write(html_end());
  });
  return exported;
}

}  // namespace saotables
