/*
 * Writes the network's page in two kinds of steps through one writer that the caller holds.
 * network_html_start comes first and writes the head, the summary and the map;
 * network_html_section then follows once per characteristic, and the caller adds page_end() last.
 * The writer's stack of open elements carries the state between the calls, so each function must
 * leave it at the depth the next one expects.
 */
#include "export/network_page.hpp"

#include "export/characteristic_labels.hpp"
#include "export/left_out_export.hpp"
#include "export/network_plot.hpp"
#include "export/page_frame.hpp"
#include "export/scaled_number.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

namespace {

constexpr std::string_view kNetworkStyle = R"(
svg.network-map, svg.network-plot { max-width: 100%; height: auto; display: block;
  margin: 8px 0 10px; }
)";

// One decimal, so 40.07 reads "40.1"; snprintf cuts the text at 15 characters rather than run past
// the buffer.
std::string degrees(float value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

void stations_table(XmlWriter& html, std::span<const NetworkStation> stations) {
  html.open("table", {{"class", "overview stations"}});
  html.open("thead");
  html.open("tr");
  for (const char* heading : {"station", "name", "system"}) html.element("th", heading);
  for (const char* heading : {"latitude", "longitude"}) {
    html.element("th", heading, {{"class", "number"}});
  }
  html.element("th", "first month");
  html.element("th", "last month");
  for (const char* heading : {"months", "soundings filed"}) {
    html.element("th", heading, {{"class", "number"}});
  }
  // close() takes no name and ends the innermost element: here the row, then the head.
  html.close();
  html.close();
  html.open("tbody");
  for (const NetworkStation& station : stations) {
    html.open("tr");
    html.open("td");
    html.element("a", station.code, {{"href", station.code + "/index.html"}});
    html.close();
    html.element("td", station.station);
    html.element("td", station.system);
    html.element("td", degrees(station.latitude), {{"class", "number"}});
    html.element("td", degrees(station.longitude), {{"class", "number"}});
    // front() and back() read the array without a check, so a station without months must get
    // empty cells here; its row still stands, with 0 months.
    html.element("td", station.months.empty() ? "" : year_month_text(station.months.front().month));
    html.element("td", station.months.empty() ? "" : year_month_text(station.months.back().month));
    html.element("td", std::to_string(station.months.size()), {{"class", "number"}});
    html.element("td", std::to_string(station_soundings(station)), {{"class", "number"}});
    html.close();
  }
  html.close();
  html.close();
}

}  // namespace

void network_html_start(XmlWriter& html, std::span<const NetworkStation> stations,
                        const LeftOutInputs& left_out) {
  // The bounds start crossed, first after last, so that they stay crossed when no station has a
  // month and the period reads "no months". Spans 2017-09 to 2020-04 and 2019-01 to 2021-02 give
  // 2017-09 to 2021-02. Taking front and back relies on each station's months being sorted.
  YearMonth first{9999, 12};
  YearMonth last{0, 1};
  for (const NetworkStation& station : stations) {
    if (station.months.empty()) continue;
    first = std::min(first, station.months.front().month);
    last = std::max(last, station.months.back().month);
  }
  const std::string period =
      first <= last ? year_month_text(first) + " to " + year_month_text(last) : "no months";
  const std::string name = "a network of " + std::to_string(stations.size()) + " stations";
  open_page(html, page_title(name, period), name, period, kNetworkStyle);
  // From here to end_summary all goes into the header that open_page left open.
  html.element("p", "Each station's months are its own: its code leads to its overview.",
               {{"class", "meta"}});
  left_out_list_html(html, left_out);
  characteristics_nav(html);
  stations_table(html, stations);
  write_network_map(html, stations);
  end_summary(html);
}

void network_html_section(XmlWriter& html, int k,
                          std::span<const NetworkStation* const> northward) {
  const CharacteristicLabel& label = characteristic_labels()[k];
  // The link back leads to the id that open_page gives the summary header.
  characteristic_heading(html, label, unit_or_none(label), {{"\xE2\x86\x91 stations", "#summary"}});
  write_network_plot(html, k, northward);
  end_section(html);
}

}  // namespace saotables
