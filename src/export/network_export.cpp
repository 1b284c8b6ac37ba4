/*
 * Writes the overview files of several stations into one folder. A static table pairs file names
 * with functions that turn a NetworkContent into text; export_network builds that content, has the
 * table's files written, then commits the replacements in one call. The CSV tables and the map
 * take the stations in the order given, while the plots and the page's sections use pointers
 * sorted by latitude. The content only borrows the caller's stations and rows, so it must not
 * outlive the call.
 */
#include "export/network_export.hpp"

#include <algorithm>

#include "core/replacement_file.hpp"
#include "export/csv_export.hpp"
#include "export/export_files.hpp"
#include "export/export_folder.hpp"
#include "export/left_out_export.hpp"
#include "export/network_page.hpp"
#include "export/network_plot.hpp"
#include "export/page_frame.hpp"
#include "export/text_escape.hpp"

namespace saotables {

namespace {

struct NetworkContent {
  std::span<const NetworkStation> stations;  // by code
  std::vector<const NetworkStation*> northward;  // the same, north first
  const LeftOutRows& left_out;               // the run's inputs left out
  LeftOutInputs left_out_shown;              // their count and the first of them
};

std::string degrees(float value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

std::string stations_csv(std::span<const NetworkStation> stations) {
  std::string csv =
      "station,name,system,latitude,longitude,first_month,last_month,months,soundings\r\n";
  for (const NetworkStation& station : stations) {
    for (const std::string* field : {&station.code, &station.station, &station.system}) {
      append_csv_field(csv, *field);
      csv += ',';
    }
    csv += degrees(station.latitude) + "," + degrees(station.longitude) + ",";
    if (!station.months.empty()) {
      csv += year_month_text(station.months.front().month) + "," +
             year_month_text(station.months.back().month);
    } else {
      // A station without months leaves both month columns empty but keeps their commas, so its
      // row ends with ,,,0,0 after the longitude.
      csv += ",";
    }
    csv += "," + std::to_string(station.months.size()) + "," +
           std::to_string(station_soundings(station)) + "\r\n";
  }
  return csv;
}

void plot_of(const NetworkContent& network, int k, XmlWriter& svg) {
  write_network_plot(svg, k, network.northward);
}

// The page goes to the file in parts as they fill.
void write_page(const NetworkContent& network, const WritePart& write) {
  std::string part;
  XmlWriter html(part, write);
  network_html_start(html, network.stations, network.left_out_shown);
  for (int k = 1; k <= kCharacteristics; ++k) network_html_section(html, k, network.northward);
  html.markup(page_end());
  // Hands over the tail still held in part; without it the end of the page would be missing.
  html.flush();
}

const std::vector<ExportFile<NetworkContent>>& network_files() {
  // Built on the first call and reused later: the writers capture nothing and get the content as
  // an argument.
  static const std::vector<ExportFile<NetworkContent>> files = family_files<NetworkContent>(
      {{"stations.csv",
        [](const NetworkContent& network, const WritePart& write) {
          write(stations_csv(network.stations));
        }},
       {"months.csv",
        [](const NetworkContent& network, const WritePart& write) {
          // Stays true until a month is written, so a leading station with no months does not use
          // up the header; if no station has a month, the header is written alone.
          bool header = true;
          for (const NetworkStation& station : network.stations) {
            for (std::size_t i = 0; i < station.months.size(); ++i) {  // a month at a time
              const std::span<const MonthOverview> month(&station.months[i], 1);
              write(station_months_csv(month, station.code, header));
              header = false;
            }
          }
          if (header) write(station_months_csv({}, "", true));
        }},
       {"map.svg",
        [](const NetworkContent& network, const WritePart& write) {
          write_svg_file(write, [&](XmlWriter& svg) { write_network_map(svg, network.stations); });
        }},
       {std::string(kLeftOutFile),
        [](const NetworkContent& network, const WritePart& write) {
          write_left_out_csv(network.left_out, write);
        }}},
      {{"", plot_of}}, write_page);
  return files;
}

}  // namespace

std::vector<std::string> network_file_names() { return export_names(network_files()); }

void export_network(const std::string& folder, std::span<const NetworkStation> stations,
                    const LeftOutRows& left_out) {
  MadeFolders made = make_export_folder(folder);
  NetworkContent content{stations, {}, left_out, first_left_out(left_out)};
  for (const NetworkStation& station : stations) content.northward.push_back(&station);
  // Stable, so stations on the same latitude keep the order they were given in.
  std::stable_sort(content.northward.begin(), content.northward.end(),
                   [](const NetworkStation* a, const NetworkStation* b) {
                     return a->latitude > b->latitude;
                   });
  std::vector<ReplacementFile> files;
  write_export_files(folder, network_files(), content, files);
  // The pointers are taken only once files is filled, since growth of the vector could move its
  // elements.
  std::vector<ReplacementFile*> together;
  for (ReplacementFile& file : files) together.push_back(&file);
  commit_replacements(together);
  // Comes last, so an exception from writing or committing skips it.
  keep_made_folders(made);
}

}  // namespace saotables
