/*
 * Draws one characteristic's month in two layers, a median curve and a dot for each sounding, over
 * common axes. write_timeline_plot first takes the extent of the filed values and the medians and
 * derives the scale from it; the layers then get an area that carries this scale, which y_of
 * needs. Across, curve, dots and day axis all go through x_of, which maps days since the start of
 * day 1 onto the width. SVG paints later elements over earlier ones, so the order of the calls
 * decides what lies in front. Without a value, the plot ends after the day axis with the no-data
 * frame.
 */
#include "export/timeline_plot.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "export/characteristic_labels.hpp"
#include "export/plot_axes.hpp"
#include "export/plot_scale.hpp"
#include "export/plot_style.hpp"
#include "export/scaled_number.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

namespace {

// The drawing, in SVG user units.
constexpr double kWidth = 1000;
constexpr double kHeight = 400;
// The scale keeps its defaults here; write_timeline_plot sets the month's own in a copy.
constexpr PlotArea kArea{70, 980, 70, 320, {}};
constexpr double kDayLabels = 320 + 20;
constexpr double kDateTitle = 320 + 46;

constexpr std::string_view kCurveColour = "#8fb9dc";
constexpr std::string_view kDotColour = "#1d2430";
constexpr std::int32_t kNextDayFrom = 235500;  // HHMMSS: from 23:55 on, the next day's 00 UT

// Where a moment of the month stands across: `days` after the start of day 1.
double x_of(double days, int month_days) {
  // The clamp holds moments outside the month at the edge: a sounding at 23:55 filed under day 1
  // comes out at about -0.003 days and lands on the left edge.
  const double at = std::clamp(days / month_days, 0.0, 1.0);
  return kArea.left + (kArea.right - kArea.left) * at;
}

// Days after the start of day 1 of a sounding filed under `day` at HHMMSS `time` (from 23:55
// on, a sounding of the day before).
double days_of(int day, std::int32_t time) {
  // Integer division takes HHMMSS apart: 123045 gives 12 h, 30 min and 45 s, which is 45045
  // seconds.
  const double seconds = time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100;
  // 235730 filed under day 5 gives 4 + 0.998 - 1 = 3.998, just left of the start of day 5 at 4.
  return day - 1 + seconds / 86400.0 - (time >= kNextDayFrom ? 1 : 0);
}

// The medians count as well as the soundings, because both are drawn on the one scale; the extent
// stays empty when there are neither.
ValueExtent extent_of(int k, const MonthStore& store, const CharacteristicMonth& month,
                      int days) {
  ValueExtent extent;
  for (int day = 1; day <= days; ++day) {
    // Soundings are numbered from 1 within their day, so the count is itself the last index.
    for (int n = 1; n <= store.sounding_count[day]; ++n) {
      const std::int16_t value = store.values[k][day][n];
      if (value != kNoValue) extent.add(value);
    }
  }
  for (int h = 0; h < kHours; ++h) {
    if (const auto median = statistic_at(month, kMedian, h)) extent.add(*median);
  }
  return extent;
}

// The medians of the hours, on every day with soundings: a line through each run of hours with
// a median.
void draw_curve(XmlWriter& svg, const PlotArea& area, const CharacteristicMonth& month,
                const MonthDescription& description) {
  const int days = description.days;
  svg.open("g", {{"class", "median-curve"}, {"fill", "none"},
                 {"stroke", std::string(kCurveColour)}, {"stroke-width", "1.6"},
                 {"stroke-linejoin", "round"}});
  std::string points;
  const auto flush = [&]() {
    // Points are separated by blanks, so a text without one holds a single point at most, which
    // makes no line and is dropped.
    if (points.find(' ') != std::string::npos) svg.leaf("polyline", {{"points", points}});
    points.clear();
  };
  // The run is not broken between days: 23 UT joins the next day's 00 UT when both hours have a
  // median and both days have soundings.
  for (int day = 1; day <= days; ++day) {
    for (int h = 0; h < kHours; ++h) {
      const auto median = statistic_at(month, kMedian, h);
      if (!median || description.soundings_filed[day] == 0) {
        flush();
        continue;
      }
      if (!points.empty()) points += ' ';
      points += coordinate(x_of(day - 1 + h / 24.0, days)) + "," + coordinate(area.y_of(*median));
    }
  }
  // The last run has no gap behind it that would write it out.
  flush();
  svg.close();
}

// Every filed sounding's value: a dot each, drawn as one path of round dots placed to half a
// unit; a dot where one is already drawn is drawn once (a month of soundings a minute apart
// puts dozens on each unit across).
void draw_soundings(XmlWriter& svg, int k, const PlotArea& area, const MonthStore& store,
                    int days) {
  constexpr int kSteps = 2;  // places a unit
  // One place more than the steps across, so that the far edge has its own: 0 to 2000 makes 2001
  // columns.
  const auto columns = static_cast<std::size_t>(kWidth * kSteps) + 1;
  const auto rows = static_cast<std::size_t>(kHeight * kSteps) + 1;
  std::vector<bool> drawn(columns * rows);
  std::string path;
  for (int day = 1; day <= days; ++day) {
    for (int n = 1; n <= store.sounding_count[day]; ++n) {
      const std::int16_t value = store.values[k][day][n];
      if (value == kNoValue) continue;
      const double x = x_of(days_of(day, store.sounding_time[day][n]), days);
      const double y = area.y_of(value);
      const auto column = static_cast<std::size_t>(std::lround(x * kSteps));
      const auto row = static_cast<std::size_t>(std::lround(y * kSteps));
      // A negative place becomes a huge unsigned number, so these comparisons reject both ends
      // before drawn is indexed.
      if (column >= columns || row >= rows || drawn[row * columns + column]) continue;
      drawn[row * columns + column] = true;
      // As coordinate() writes it: the place in tenths of a unit.
      path += 'M';
      // Column 141 is 141 * 5 = 705 tenths, written 70.5.
      append_scaled(path, static_cast<std::int32_t>(column) * (10 / kSteps), 1);
      path += ' ';
      append_scaled(path, static_cast<std::int32_t>(row) * (10 / kSteps), 1);
      // A line of no length, which shows as a dot only through the round line caps set on the path
      // below.
      path += "h0";
    }
  }
  if (path.empty()) return;
  svg.leaf("path", {{"class", "soundings"}, {"d", std::move(path)}, {"fill", "none"},
                    {"stroke", std::string(kDotColour)}, {"stroke-opacity", "0.6"},
                    {"stroke-width", "2.6"}, {"stroke-linecap", "round"}});
}

// A tick at the start of every day, a grid line and the day's number every few days.
void draw_day_axis(XmlWriter& svg, const PlotArea& area, int days) {
  svg.open("g", {{"class", "day-axis"}, {"font-size", "12"}, {"text-anchor", "middle"},
                 {"fill", std::string(kPlotTextColour)}});
  // One step past the last day, for the unlabelled tick that closes the month at the right edge.
  for (int day = 1; day <= days + 1; ++day) {
    const double x = x_of(day - 1, days);
    const bool labelled = day <= days && (day == 1 || day % 5 == 0);
    // Day 1 gets no grid line, which would lie on the left edge of the area.
    if (labelled && day > 1) {
      svg.leaf("line", {{"x1", coordinate(x)}, {"y1", coordinate(area.top)},
                        {"x2", coordinate(x)}, {"y2", coordinate(area.bottom)},
                        {"stroke", std::string(kPlotGridColour)}});
    }
    svg.leaf("line", {{"x1", coordinate(x)}, {"y1", coordinate(area.bottom)},
                      {"x2", coordinate(x)}, {"y2", coordinate(area.bottom + (labelled ? 6 : 3))},
                      {"stroke", std::string(kPlotAxisColour)}});
    if (labelled) {
      // The tick marks the day's start, the number its middle: half a day to the right, about 15.2
      // units in a month of 30 days.
      svg.element("text", std::to_string(day),
                  {{"x", coordinate(x + (kArea.right - kArea.left) / days / 2)},
                   {"y", coordinate(kDayLabels)}});
    }
  }
  svg.element("text", "Day of the month (UT; each day from 00 to 24 UT)",
              {{"x", coordinate((area.left + area.right) / 2)}, {"y", coordinate(kDateTitle)},
               {"font-size", "13"}});
  svg.close();
}

void draw_legend(XmlWriter& svg, bool curve) {
  constexpr double y = 52;
  svg.open("g", {{"class", "legend"}, {"font-size", "12"}, {"fill", std::string(kPlotTextColour)}});
  svg.leaf("path", {{"d", "M" + coordinate(kArea.left + 6) + " " + coordinate(y) + "h0"},
                    {"stroke", std::string(kDotColour)}, {"stroke-opacity", "0.6"},
                    {"stroke-width", "4"}, {"stroke-linecap", "round"}});
  svg.element("text", "every sounding, as filed",
              {{"x", coordinate(kArea.left + 18)}, {"y", coordinate(y + 4)}});
  if (curve) {
    const double x = kArea.left + 200;
    svg.leaf("line", {{"x1", coordinate(x)}, {"y1", coordinate(y)}, {"x2", coordinate(x + 18)},
                      {"y2", coordinate(y)}, {"stroke", std::string(kCurveColour)},
                      {"stroke-width", "2"}});
    svg.element("text", "the month's median of each hour, repeated on every day with soundings",
                {{"x", coordinate(x + 24)}, {"y", coordinate(y + 4)}});
  }
  svg.close();
}

}  // namespace

// k indexes both the labels and store.values, so month has to hold the statistics of that same
// characteristic.
void write_timeline_plot(XmlWriter& out, int k, const MonthStore& store,
                         const CharacteristicMonth& month, const MonthDescription& description) {
  const CharacteristicLabel& label = characteristic_labels()[k];
  // At least 1, because x_of and draw_day_axis divide by it.
  const int days = std::max(description.days, 1);
  const std::string station = description.station.empty() ? "" : ", " + description.station;
  // With a writer of its own, finish() closes the plot's elements and leaves the caller's open.
  XmlWriter svg = out.inner();
  open_plot(svg, "timeline", kWidth, kHeight,
            label.name + station + ", " + month_title(description) + ", sounding by sounding");
  svg.element("text", label.name + station + ", " + month_title(description) +
                          ": every sounding against the month's median day",
              {{"x", coordinate(kArea.left)}, {"y", "26"}, {"font-size", "16"},
               {"font-weight", "bold"}, {"fill", std::string(kPlotTextColour)}});
  draw_value_title(svg, kArea, label);
  const ValueExtent extent = extent_of(k, store, month, description.days);
  // The day axis does not use the scale, so it can be drawn before one is known and appears in an
  // empty plot too.
  draw_day_axis(svg, kArea, days);
  if (extent.empty()) {
    // This call also ends the plot, so no finish() follows.
    draw_no_data(svg, kArea);
    return;
  }
  PlotArea area = kArea;
  area.scale = plot_scale(extent.smallest, extent.largest);
  bool curve = false;
  for (int h = 0; h < kHours; ++h) curve = curve || statistic_at(month, kMedian, h).has_value();
  draw_legend(svg, curve);
  draw_value_axis(svg, area, label.decimals);
  draw_curve(svg, area, month, description);
  draw_soundings(svg, k, area, store, description.days);
  draw_frame(svg, area);
  svg.finish();
}

}  // namespace saotables
