/*
 * Draws two separate SVG pictures, each through an inner writer taken from the page's own and
 * finished before the function returns. The map turns each station's position into a dot, has the
 * labels placed for all dots together, and only then draws. The plot first finds one range of
 * medians over all stations and the top of each row of panels, then draws the panels and the
 * legend with them. SVG paints in document order, so backgrounds come before what lies on them and
 * frames after.
 */
#include "export/network_plot.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/year_month.hpp"
#include "export/characteristic_labels.hpp"
#include "export/median_shade.hpp"
#include "export/network_map_labels.hpp"
#include "export/plot_axes.hpp"
#include "export/plot_scale.hpp"
#include "export/plot_style.hpp"
#include "export/scaled_number.hpp"
#include "export/xml_writer.hpp"
#include "stats/month_tables.hpp"

namespace saotables {

namespace {

constexpr std::string_view kTextColour = kPlotTextColour;
constexpr std::string_view kMutedColour = kPlotMutedColour;
constexpr std::string_view kFrameColour = "#c9cfd8";

// The map: two units a degree, the graticule every 30 degrees.
constexpr double kMapLeft = 40;
constexpr double kMapTop = 36;
// At this scale the map is 720 units wide and 360 high, its frame running from (40, 36) to (760,
// 396).
constexpr double kDegree = 2;
constexpr int kGraticuleStep = 30;

// Takes longitudes counted 0 to 360 east as well as -180 to 180: 190 becomes -170 and lands at x =
// 60. Exactly 180 is not turned round and stays on the right edge, 760. The clamp holds anything
// still out of range on the frame.
double map_x(double longitude) {
  double east = longitude > 180 ? longitude - 360 : longitude;
  east = std::clamp(east, -180.0, 180.0);
  return kMapLeft + (east + 180) * kDegree;
}

// SVG's y grows downward, so latitude is measured from the north pole: 60 north gives 36 + 30 * 2
// = 96, and the south pole 396.
double map_y(double latitude) { return kMapTop + (90 - std::clamp(latitude, -90.0, 90.0)) * kDegree; }

// The filled rectangle must come first, or it would cover the lines.
void draw_graticule(XmlWriter& svg) {
  svg.leaf("rect", {{"x", coordinate(kMapLeft)}, {"y", coordinate(kMapTop)},
                    {"width", coordinate(360 * kDegree)}, {"height", coordinate(180 * kDegree)},
                    {"fill", "#f6f8fb"}, {"stroke", std::string(kFrameColour)}});
  svg.open("g", {{"class", "graticule"}, {"stroke", std::string(kFrameColour)},
                 {"stroke-width", "0.6"}});
  // Runs from -150 to 150: the meridians at both ends are the rectangle's own edges. The parallels
  // below stop short of the poles for the same reason.
  for (int longitude = -180 + kGraticuleStep; longitude < 180; longitude += kGraticuleStep) {
    svg.leaf("line", {{"x1", coordinate(map_x(longitude))}, {"y1", coordinate(map_y(90))},
                      {"x2", coordinate(map_x(longitude))}, {"y2", coordinate(map_y(-90))}});
  }
  for (int latitude = -90 + kGraticuleStep; latitude < 90; latitude += kGraticuleStep) {
    svg.leaf("line", {{"x1", coordinate(map_x(-180))}, {"y1", coordinate(map_y(latitude))},
                      {"x2", coordinate(map_x(180))}, {"y2", coordinate(map_y(latitude))}});
  }
  svg.close();
  svg.open("g", {{"class", "degrees"}, {"font-size", "10"}, {"fill", std::string(kMutedColour)}});
  for (int latitude = -60; latitude <= 60; latitude += kGraticuleStep) {
    // The hemisphere's letter takes the place of the sign, so -60 reads "60S"; the equator has
    // neither.
    const std::string text = latitude == 0 ? "0" : std::to_string(std::abs(latitude)) +
                                                       (latitude > 0 ? "N" : "S");
    // Text is set from its baseline; the 3 units down bring the figures level with their line.
    svg.element("text", text, {{"x", coordinate(kMapLeft - 4)},
                               {"y", coordinate(map_y(latitude) + 3)}, {"text-anchor", "end"}});
  }
  // Only every second meridian is labelled, which leaves 120 units between the labels.
  for (int longitude = -120; longitude <= 120; longitude += 60) {
    const std::string text = longitude == 0 ? "0" : std::to_string(std::abs(longitude)) +
                                                        (longitude > 0 ? "E" : "W");
    svg.element("text", text, {{"x", coordinate(map_x(longitude))},
                               {"y", coordinate(map_y(-90) + 14)}, {"text-anchor", "middle"}});
  }
  svg.close();
}

// The largest and smallest median of characteristic k over every station's months.
ValueExtent network_range(int k, std::span<const NetworkStation* const> stations) {
  // Stays without a value when no station has a median for k; draw_panel then draws no cell, so
  // the empty range is never divided by.
  ValueExtent range;
  for (const NetworkStation* station : stations) {
    for (const MonthOverview& month : station->months) {
      for (int h = 0; h < kHours; ++h) {
        if (const auto median = overview_median(month, k, h)) range.add(*median);
      }
    }
  }
  return range;
}

// The panels: three across, each a station's months (rows) by 24 hours.
constexpr int kAcross = 3;
// The space above the first panels holds the picture's title, whose baseline is at 20.
constexpr double kPanelLeft = 20;
constexpr double kPanelTop = 48;
// A panel is 24 of these wide: 168 units.
constexpr double kCell = 7;
constexpr double kRowHeight = 9;
// Used both between panels side by side and between rows of panels.
constexpr double kPanelGap = 36;
// Room for the two lines above the cells, at 12 and 24 below the panel's top.
constexpr double kPanelHead = 30;

double panel_width() { return kCell * kHours; }

// A station without months still takes one row, 30 + 9 = 39 units, so that its frame has a height;
// twelve months take 138. draw_panel applies the same minimum to the frame, and the two must
// agree.
double panel_height(std::size_t rows) {
  return kPanelHead + kRowHeight * static_cast<double>(std::max<std::size_t>(rows, 1));
}

// `range` must come from network_range for the same k and stations: then every median here lies
// within it and the fraction stays between 0 and 1.
void draw_panel(XmlWriter& svg, int k, const NetworkStation& station, const ValueExtent& range,
                double left, double top) {
  const CharacteristicLabel& label = characteristic_labels()[k];
  svg.open("g", {{"class", "station"}});
  const std::string heading = station.station.empty() ? station.code : station.station;
  svg.element("text", heading, {{"x", coordinate(left)}, {"y", coordinate(top + 12)},
                                {"font-size", "12"}, {"font-weight", "bold"},
                                {"fill", std::string(kTextColour)}});
  svg.element("text", station_months_span(station),
              {{"x", coordinate(left)}, {"y", coordinate(top + 24)}, {"font-size", "10"},
               {"fill", std::string(kMutedColour)}});
  const double cells_top = top + kPanelHead;
  for (std::size_t row = 0; row < station.months.size(); ++row) {
    const MonthOverview& month = station.months[row];
    for (int h = 0; h < kHours; ++h) {
      const auto median = overview_median(month, k, h);
      // An hour without a median gets no cell: the background shows through, which keeps "none"
      // apart from a low value.
      if (!median) continue;
      // With medians from 40 to 100, 55 gives 15 / 60 = 0.25. When all medians are equal the
      // difference is 0, and the middle shade avoids the division. The cast keeps the quotient
      // from being cut to a whole number.
      const double fraction =
          range.largest == range.smallest
              ? 0.5
              : static_cast<double>(*median - range.smallest) / (range.largest - range.smallest);
      // Opened rather than written as a leaf because the cell holds a <title>, which browsers show
      // on pointing at it.
      svg.open("rect", {{"x", coordinate(left + kCell * h)},
                        {"y", coordinate(cells_top + kRowHeight * static_cast<double>(row))},
                        {"width", coordinate(kCell)}, {"height", coordinate(kRowHeight)},
                        {"fill", median_shade(fraction)}});
      svg.element("title", station.code + " " + year_month_text(month.month) + " " +
                               two_digits(h) + " UT: median " + value_with_unit(label, *median));
      svg.close();
    }
  }
  // Drawn after the cells, so that their fill does not cover the inner half of its stroke.
  svg.leaf("rect", {{"x", coordinate(left)}, {"y", coordinate(cells_top)},
                    {"width", coordinate(panel_width())},
                    {"height", coordinate(kRowHeight * static_cast<double>(
                                              std::max<std::size_t>(station.months.size(), 1)))},
                    {"fill", "none"}, {"stroke", std::string(kFrameColour)}});
  svg.close();
}

// A station on the map: its dot, its code beside it (with a line to the dot when the label
// stands farther off) and, on pointing at it, its name and months.
void draw_map_station(XmlWriter& svg, const NetworkStation& station, const MapDot& dot,
                      const MapLabel& label) {
  // The group's <title> serves the dot, the label and the line alike.
  svg.open("g", {{"class", "station"}});
  svg.element("title", (station.station.empty() ? station.code : station.station) + ": " +
                           station_months_span(station) + ", " +
                           std::to_string(station.months.size()) +
                           (station.months.size() == 1 ? " month" : " months"));
  // The line comes before the circle, which then covers the end that starts at the dot's centre.
  if (label.far) {
    const MapPoint end = leader_end(dot, label);
    svg.leaf("line", {{"x1", coordinate(dot.x)}, {"y1", coordinate(dot.y)},
                      {"x2", coordinate(end.x)}, {"y2", coordinate(end.y)},
                      {"stroke", std::string(kMutedColour)}, {"stroke-width", "0.8"}});
  }
  svg.leaf("circle", {{"cx", coordinate(dot.x)}, {"cy", coordinate(dot.y)},
                      {"r", coordinate(kMapDotRadius)}, {"fill", "#2e67a3"},
                      {"stroke", "#ffffff"}, {"stroke-width", "1.5"}});
  // "start" is SVG's default anchor, so the attribute is left out for it.
  if (label.anchor == "start") {
    svg.element("text", station.code, {{"x", coordinate(label.x)}, {"y", coordinate(label.y)}});
  } else {
    svg.element("text", station.code, {{"x", coordinate(label.x)}, {"y", coordinate(label.y)},
                                       {"text-anchor", std::string(label.anchor)}});
  }
  svg.close();
}

}  // namespace

// The picture measures 784 by 420; the 24 units below the frame hold the longitude labels.
void write_network_map(XmlWriter& out, std::span<const NetworkStation> stations) {
  const double width = kMapLeft + 360 * kDegree + 24;
  const double height = kMapTop + 180 * kDegree + 24;
  const std::string title = "The network's stations";
  XmlWriter svg = out.inner();
  open_plot(svg, "network-map", width, height, title);
  svg.element("text", title, {{"x", coordinate(kMapLeft)}, {"y", "20"}, {"font-size", "14"},
                              {"font-weight", "bold"}, {"fill", std::string(kTextColour)}});
  draw_graticule(svg);
  // All dots are gathered before any label is placed, since the placing is given the whole set and
  // the map's frame. Dots and labels share the order of `stations`: the loop below pairs the three
  // by index.
  std::vector<MapDot> dots;
  for (const NetworkStation& station : stations) {
    dots.push_back({map_x(station.longitude), map_y(station.latitude),
                    map_label_width(station.code.size())});
  }
  const std::vector<MapLabel> labels = place_map_labels(
      dots, {kMapLeft, kMapTop, kMapLeft + 360 * kDegree, kMapTop + 180 * kDegree});
  svg.open("g", {{"class", "stations"}, {"font-size", coordinate(kMapLabelFontSize)},
                 {"fill", std::string(kTextColour)}});
  for (std::size_t i = 0; i < stations.size(); ++i) {
    draw_map_station(svg, stations[i], dots[i], labels[i]);
  }
  svg.close();
  svg.finish();
}

// The order of `stations` fills the panels left to right, then down, three to a row.
void write_network_plot(XmlWriter& out, int k, std::span<const NetworkStation* const> stations) {
  const CharacteristicLabel& label = characteristic_labels()[k];
  const ValueExtent range = network_range(k, stations);
  // Each row is as high as its station with the most months. If that has 12, the next row starts
  // at 48 + 138 + 36 = 222. Seven stations make three rows, starting with stations 0, 3 and 6.
  std::vector<double> row_tops;  // the top of each row of panels
  double top = kPanelTop;
  for (std::size_t first = 0; first < stations.size(); first += kAcross) {
    row_tops.push_back(top);
    std::size_t rows = 1;
    for (std::size_t i = first; i < std::min(first + kAcross, stations.size()); ++i) {
      rows = std::max(rows, stations[i]->months.size());
    }
    top += panel_height(rows) + kPanelGap;
  }
  // Counts at least one panel, so the width holds for an empty network too.
  const std::size_t across = std::min<std::size_t>(std::max<std::size_t>(stations.size(), 1), kAcross);
  constexpr double kLegendWidth = 640;  // the scale and its words
  // Three panels need 40 + 3 * 204 = 652 units; with one or two the legend's 640 decides.
  const double width = std::max(
      kLegendWidth, kPanelLeft * 2 + (panel_width() + kPanelGap) * static_cast<double>(across));
  const double height = top + 40;
  std::string title = label.name + " median by month and hour at each station";
  if (!label.unit.empty()) title += " (" + label.unit + ")";
  XmlWriter svg = out.inner();
  open_plot(svg, "network-plot", width, height, title);
  svg.element("text", title, {{"x", coordinate(kPanelLeft)}, {"y", "20"}, {"font-size", "14"},
                              {"font-weight", "bold"}, {"fill", std::string(kTextColour)}});
  for (std::size_t i = 0; i < stations.size(); ++i) {
    // Station 4 goes to column 1 of row 1, at left = 20 + 204 = 224.
    const double left = kPanelLeft + (panel_width() + kPanelGap) * static_cast<double>(i % kAcross);
    draw_panel(svg, k, *stations[i], range, left, row_tops[i / kAcross]);
  }
  // `top` already includes the gap after the last row; taking it off puts the legend 4 units under
  // the panels' space.
  draw_median_legend(svg, label, range, kPanelLeft, top - kPanelGap + 4,
                     "no median at any station",
                     "one scale for every station; a row per month, a column per hour (UT)");
  svg.finish();
}

}  // namespace saotables
