/*
 * Writes a month's whole export into its folder as new files that wait to be committed. One list
 * pairs the file names with the functions that fill them, and both the list of names and the
 * writing draw on it. Each function receives the same bundle of references to the month's data, so
 * the list is built once and holds no month's data itself.
 */
#include "export/month_export.hpp"

#include <numeric>

#include "export/characteristic_labels.hpp"
#include "export/csv_export.hpp"
#include "export/export_files.hpp"
#include "export/html_report.hpp"
#include "export/json_export.hpp"
#include "export/left_out_export.hpp"
#include "export/month_description.hpp"
#include "export/month_plot.hpp"
#include "export/page_frame.hpp"
#include "export/timeline_plot.hpp"

namespace saotables {

namespace {

// Holds references only, so what it names must outlive the writing of the files.
struct MonthContent {
  const MonthStore& store;
  const MonthDescription& description;
  const MonthTables& tables;
  const MonthPageLinks& links;
  const LeftOutRows& left_out;
};

// Used for the plot's own file and for the page's section, so both show the same drawing.
std::string plot_of(const MonthContent& month, int k) {
  return month_plot_svg(k, month.tables.characteristics[k], month.tables.days,
                        month.description);
}

// A month's plot is small: made whole, then written. Its timeline, a dot for every sounding,
// goes to its file in parts.
void plot_file(const MonthContent& month, int k, XmlWriter& svg) { svg.markup(plot_of(month, k)); }

// Takes the store as well, since the tables hold one cell a day and hour while the timeline needs
// the single soundings.
void timeline_file(const MonthContent& month, int k, XmlWriter& svg) {
  write_timeline_plot(svg, k, month.store, month.tables.characteristics[k], month.description);
}

// The page holds the plots again, each made anew as its section is written.
void write_page(const MonthContent& month, const WritePart& write) {
  // The parts join into one document, so the start, the sections in order and the end must each be
  // written once.
  write(html_start(month.description, month.tables, month.links));
  for (int k = 1; k <= kCharacteristics; ++k) {
    write(html_section(k, month.description, month.tables, plot_of(month, k)));
  }
  write(page_end());
}

// The files of a month's export, in the order they are written.
const std::vector<ExportFile<MonthContent>>& month_files() {
  // Built on the first call and kept. The lambdas capture nothing and get the month as an
  // argument, which lets one list serve every month exported in a run.
  static const std::vector<ExportFile<MonthContent>> files = family_files<MonthContent>(
      {{"hourly.csv",
        [](const MonthContent& month, const WritePart& write) {
          write(hourly_csv(month.description, month.tables));
        }},
       {"soundings.csv",
        [](const MonthContent& month, const WritePart& write) {
          write_soundings_csv(month.description, month.store, write);
        }},
       {"statistics.csv",
        [](const MonthContent& month, const WritePart& write) {
          write(statistics_csv(month.tables));
        }},
       {"month.json",
        [](const MonthContent& month, const WritePart& write) {
          write_month_json(month.description, month.tables, write);
        }},
       {std::string(kLeftOutFile),
        [](const MonthContent& month, const WritePart& write) {
          write_left_out_csv(month.left_out, write);
        }}},
      {{"", plot_file}, {"timeline-", timeline_file}}, write_page);
  return files;
}

}  // namespace

// Taken from the list that is also written from, so the names cannot differ from the files.
std::vector<std::string> export_file_names() { return export_names(month_files()); }

MonthExport export_month(const std::string& folder, const MonthStore& store,
                         const MonthTables& tables, const RunOptions& options, float latitude,
                         float longitude, const MonthPageLinks& links,
                         const LeftOutRows& left_out) {
  // The folder comes before the files that go into it. If a later step throws, `exported` is
  // destroyed and takes its uncommitted files and then the folders made for them with it.
  MonthExport exported{make_export_folder(folder), {}};
  const MonthDescription description = describe_month(store, options, latitude, longitude);
  // A copy, because the caller's links are const and the data files' names are added to it.
  MonthPageLinks page_links = links;
  for (const std::string& name : export_file_names()) {
    // Picks the data files by their ending: month.json is linked, while the plots and index.html
    // are not.
    if (name.ends_with(".csv") || name.ends_with(".json")) page_links.files.push_back(name);
  }
  // Each file replaces its old self together with the tables, each whole.
  const long soundings = std::accumulate(store.sounding_count.begin(), store.sounding_count.end(), 0L);
  // The bundle is a temporary that lasts until this call returns. The number of soundings decides
  // how many files are worked on at once. The new files collect in exported.files; committing them
  // is left to the caller.
  write_export_files(folder, month_files(),
                     MonthContent{store, description, tables, page_links, left_out},
                     exported.files, export_files_at_once(soundings));
  return exported;
}

}  // namespace saotables
