/*
 * Draws one characteristic's hourly medians as an SVG plot with a curve for each month.
 * write_archive_curves first finds the extent of the medians over all the months, then derives one
 * value scale from it, so that the curves can be compared. Each month is then drawn in its
 * season's colour, broken wherever an hour has no median. Without a single median the plot keeps
 * its title and hour axis and says that there is no data.
 */
#include "export/archive_curves.hpp"

#include <array>
#include <string_view>

#include "export/archive_plot.hpp"
#include "export/characteristic_labels.hpp"
#include "export/plot_axes.hpp"
#include "export/plot_scale.hpp"
#include "export/plot_style.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

namespace {

// The drawing, in SVG user units.
constexpr double kWidth = 760;
constexpr double kHeight = 420;
constexpr PlotArea kArea{70, 740, 70, 340, {}};
// The 340 here and below repeats the one in kArea; the labels drift away from the plot unless they
// change together.
constexpr double kHourLabels = 340 + 20;
constexpr double kHourTitle = 340 + 44;

struct Season {
  std::string_view name;
  std::string_view colour;
};

// By the month of the year: December to February, March to May, June to August, September to
// November.
constexpr std::array<Season, 4> kSeasons{{{"Dec-Feb", "#2b6cb0"},
                                          {"Mar-May", "#2f9e44"},
                                          {"Jun-Aug", "#e8590c"},
                                          {"Sep-Nov", "#9c36b5"}}};

// The remainder moves December to 0, beside January and February: 12, 1 and 2 give index 0, 3
// gives 1, and 11 gives 3.
const Season& season_of(YearMonth month) { return kSeasons[(month.month % 12) / 3]; }

// Hours without a median add nothing, so the extent stays empty when no month has one; the caller
// tests for that before it makes a scale.
ValueExtent extent_of(int k, std::span<const MonthOverview> months) {
  ValueExtent extent;
  for (const MonthOverview& month : months) {
    for (int h = 0; h < kHours; ++h) {
      if (const auto median = overview_median(month, k, h)) extent.add(*median);
    }
  }
  return extent;
}

// A month's curve: a line through each run of hours with a median, a dot for a lone one.
void draw_month(XmlWriter& svg, int k, const PlotArea& area, const MonthOverview& month) {
  const Season& season = season_of(month.month);
  svg.open("g", {{"class", "month"}, {"stroke", std::string(season.colour)},
                 {"fill", std::string(season.colour)}});
  svg.element("title", year_month_text(month.month));
  std::string points;
  int run = 0;
  // Draws the points gathered so far and starts afresh; with no points it draws nothing, so
  // several missing hours in a row do no harm. Medians at hours 0, 1, 2 and 5 give a polyline over
  // 0 to 2 and a dot at 5.
  const auto flush = [&]() {
    if (run > 1) {
      svg.leaf("polyline", {{"points", points}, {"fill", "none"}});
    } else if (run == 1) {
      // A lone point is held as "x,y", and the circle needs the two halves as separate attributes.
      const std::size_t comma = points.find(',');
      svg.leaf("circle", {{"cx", points.substr(0, comma)}, {"cy", points.substr(comma + 1)},
                          {"r", "2.4"}, {"stroke", "none"}});
    }
    points.clear();
    run = 0;
  };
  for (int h = 0; h < kHours; ++h) {
    const auto median = overview_median(month, k, h);
    if (!median) {
      flush();
      continue;
    }
    if (!points.empty()) points += ' ';
    points += coordinate(x_of_hour(area, h)) + "," + coordinate(area.y_of(*median));
    ++run;
  }
  // A run that reaches the last hour has no gap after it to end it.
  flush();
  svg.close();
}

void draw_legend(XmlWriter& svg) {
  constexpr double y = 52;
  svg.open("g", {{"class", "legend"}, {"font-size", "12"}, {"fill", std::string(kPlotTextColour)}});
  double x = kArea.left;
  for (const Season& season : kSeasons) {
    svg.leaf("line", {{"x1", coordinate(x)}, {"y1", coordinate(y)}, {"x2", coordinate(x + 18)},
                      {"y2", coordinate(y)}, {"stroke", std::string(season.colour)},
                      {"stroke-width", "2.4"}});
    svg.element("text", season.name, {{"x", coordinate(x + 24)}, {"y", coordinate(y + 4)}});
    // Four entries 100 units apart put the note after them 410 units right of the first.
    x += 100;
  }
  svg.element("text", "a line per month; pointing at one names it",
              {{"x", coordinate(x + 10)}, {"y", coordinate(y + 4)},
               {"fill", std::string(kPlotMutedColour)}});
  svg.close();
}

}  // namespace

void write_archive_curves(XmlWriter& out, int k, std::span<const MonthOverview> months,
                          const std::string& station) {
  const CharacteristicLabel& label = characteristic_labels()[k];
  const std::string title =
      archive_plot_title(label.name + " median by hour, a line per month", months, station);
  XmlWriter svg = out.inner();
  open_plot(svg, "curves", kWidth, kHeight, title);
  svg.element("text", title, {{"x", coordinate(kArea.left)}, {"y", "24"}, {"font-size", "14"},
                              {"font-weight", "bold"}, {"fill", std::string(kPlotTextColour)}});
  draw_value_title(svg, kArea, label);
  draw_hour_axis(svg, kArea, kHourLabels, kHourTitle);
  const ValueExtent extent = extent_of(k, months);
  if (extent.empty()) {
    draw_no_data(svg, kArea);
    return;
  }
  // The scale goes into a copy, as kArea is constant; it must be set before the value axis and the
  // curves, which take their heights from it.
  PlotArea area = kArea;
  area.scale = plot_scale(extent.smallest, extent.largest);
  draw_legend(svg);
  draw_value_axis(svg, area, label.decimals);
  svg.open("g", {{"class", "curves"}, {"stroke-width", "1.8"}, {"stroke-opacity", "0.75"},
                 {"stroke-linejoin", "round"}});
  for (const MonthOverview& month : months) draw_month(svg, k, area, month);
  svg.close();
  // SVG paints in document order, so the frame lies over the curves' ends.
  draw_frame(svg, area);
  svg.finish();
}

std::string archive_curves_svg(int k, std::span<const MonthOverview> months,
                               const std::string& station) {
  return markup_text([&](XmlWriter& svg) { write_archive_curves(svg, k, months, station); });
}

}  // namespace saotables
