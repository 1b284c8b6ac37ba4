/*
 * Draws two small SVG pictures by sending elements through the caller's XmlWriter, so each lands
 * at the point the page has reached. Each function closes the svg it opened and leaves the
 * writer's nesting as it found it. Both go over the data twice: a first pass finds the extremes
 * that set the vertical scale, a second one places the shapes. SVG's y grows downwards, so larger
 * values get smaller y.
 */
#include "export/page_charts.hpp"

#include <algorithm>
#include <string>

#include "export/plot_style.hpp"

namespace saotables {

void soundings_chart(XmlWriter& html, const MonthDescription& description) {
  constexpr double kChartWidth = 1130;
  constexpr double kChartHeight = 120;
  constexpr double kBase = 92;
  constexpr double kTopRoom = 18;
  // At least 1, because slot divides by it. The loops run to description.days itself, so a month
  // of 0 days gets the axis and its labels but no bars.
  const int days = std::max(description.days, 1);
  std::int32_t most = 0;
  for (int day = 1; day <= description.days; ++day) {
    most = std::max(most, description.soundings_filed[day]);
  }
  html.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                    {"class", "soundings"},
                    {"viewBox", "0 0 " + coordinate(kChartWidth) + " " + coordinate(kChartHeight)},
                    {"role", "img"},
                    {"font-size", "11"}});
  html.element("title", "Soundings filed per day");
  // The left 40 units are kept for the count labels, which end at x 34. A month of 31 days gives
  // slots of 1090 / 31, about 35.2 units.
  const double slot = (kChartWidth - 40) / days;
  html.leaf("line", {{"x1", "40"}, {"y1", coordinate(kBase)},
                     {"x2", coordinate(kChartWidth)}, {"y2", coordinate(kBase)},
                     {"stroke", "#9aa3ae"}});
  html.element("text", std::to_string(most),
               {{"x", "34"}, {"y", coordinate(kTopRoom + 4)}, {"text-anchor", "end"},
                {"fill", std::string(kPlotMutedColour)}});
  html.element("text", "0", {{"x", "34"}, {"y", coordinate(kBase + 4)}, {"text-anchor", "end"},
                             {"fill", std::string(kPlotMutedColour)}});
  for (int day = 1; day <= description.days; ++day) {
    const std::int32_t count = description.soundings_filed[day];
    // The busiest day fills the 74 units between kTopRoom and kBase; with most 96, a count of 48
    // gives 37 and the bar starts at y 55. The product comes first and is a double, so count /
    // most never truncates as integers. A month without soundings would divide by zero, hence the
    // test.
    const double height = most == 0 ? 0 : (kBase - kTopRoom) * count / most;
    const double x = 40 + slot * (day - 1);
    // Opened instead of written as a leaf because the title, which browsers show as a tooltip,
    // must be its child. The bar takes 0.76 of the slot with 0.12 free on either side, which
    // centres it over the day number.
    html.open("rect", {{"x", coordinate(x + slot * 0.12)}, {"y", coordinate(kBase - height)},
                       {"width", coordinate(slot * 0.76)}, {"height", coordinate(height)},
                       {"fill", count == 0 ? "#c9ced6" : "#5a87b8"}});
    html.element("title", iso_date(description, day) + ": " +
                              std::to_string(count) +
                              (count == 1 ? " sounding" : " soundings"));
    html.close();
    html.element("text", std::to_string(day),
                 {{"x", coordinate(x + slot / 2)}, {"y", coordinate(kBase + 15)},
                  {"text-anchor", "middle"}, {"fill", std::string(kPlotMutedColour)}});
  }
  html.element("text", "soundings filed per day",
               {{"x", "40"}, {"y", coordinate(kChartHeight - 2)}, {"fill", std::string(kPlotMutedColour)}});
  html.close();
}

void sparkline(XmlWriter& html, const CharacteristicMonth& month) {
  std::int32_t low = 0;
  std::int32_t high = 0;
  // Tells whether low and high hold a median yet. The first one found replaces both zeros;
  // otherwise 0 would count as a value and flatten medians of, say, 50 to 90 against the top.
  bool any = false;
  for (int h = 0; h < kHours; ++h) {
    if (const auto median = statistic_at(month, kMedian, h)) {
      low = any ? std::min<std::int32_t>(low, *median) : *median;
      high = any ? std::max<std::int32_t>(high, *median) : *median;
      any = true;
    }
  }
  html.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"}, {"class", "spark"},
                    {"viewBox", "0 0 150 30"}, {"role", "img"}});
  html.element("title", "median by hour");
  std::string points;
  // Writes the run of neighbouring hours gathered so far as one polyline and empties it for the
  // next. Two hours without a median in succession find it empty and write nothing.
  const auto flush = [&]() {
    if (!points.empty()) {
      html.leaf("polyline", {{"points", points}, {"fill", "none"}, {"stroke", "#0b2f5e"},
                             {"stroke-width", "1.6"}});
    }
    points.clear();
  };
  for (int h = 0; h < kHours; ++h) {
    const auto median = statistic_at(month, kMedian, h);
    // An hour without a median ends the run, so the line breaks there and does not bridge the gap.
    if (!median) {
      flush();
      continue;
    }
    // Hour 0 stands at 3 and hour 23 at 147, which leaves 3 units at each side for the dots and
    // the stroke.
    const double x = 3 + 144.0 * h / 23.0;
    // The lowest median sits at y 27 and the highest at 3; with low 40 and high 80, a median of 60
    // gives 27 - 24 * 20 / 40 = 15. Equal extremes would divide by zero and are drawn at middle
    // height.
    const double y = high == low ? 15 : 27 - 24.0 * (*median - low) / (high - low);
    if (!points.empty()) points += ' ';
    points += coordinate(x) + "," + coordinate(y);
    // The dot also keeps an hour visible that has no neighbours, since a polyline of one point
    // shows no line.
    html.leaf("circle", {{"cx", coordinate(x)}, {"cy", coordinate(y)}, {"r", "1.3"},
                         {"fill", "#0b2f5e"}});
  }
  // The last run has no gap after it to end it, so it is written here, before the svg closes.
  flush();
  html.close();
}

}  // namespace saotables
