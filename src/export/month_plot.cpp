#include "export/month_plot.hpp"

#include <algorithm>
#include <array>
#include <optional>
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
constexpr double kWidth = 760;
constexpr double kHeight = 440;
constexpr double kLeft = 70;    // the plot area
constexpr double kRight = 740;
constexpr double kTop = 84;
constexpr double kBottom = 360;
constexpr double kHourLabels = kBottom + 20;  // the hours under the plot area
constexpr double kCountRow = kBottom + 38;    // and under them each hour's count of values
constexpr double kHourTitle = kCountRow + 26;

// Shades of one blue that stay apart in grey: light decile band, middle quartile band, dark
// median; the dots a neutral grey.
constexpr std::string_view kDecileFill = "#d4e4f4";
constexpr std::string_view kQuartileFill = "#8fb9dc";
constexpr std::string_view kMedianColour = "#0b2f5e";
constexpr std::string_view kDotColour = "#2a2a2a";
constexpr std::string_view kCountColour = "#555555";
constexpr std::string_view kTextColour = kPlotTextColour;

// The plot area without its scale.
constexpr PlotArea kArea{kLeft, kRight, kTop, kBottom, {}};

double x_of_hour(double hour) { return saotables::x_of_hour(kArea, hour); }

struct Plot {
  const CharacteristicLabel& label;
  const CharacteristicMonth& month;
  int days;
  PlotArea area;
  double y_of(std::int32_t value) const { return area.y_of(value); }
  std::optional<std::int16_t> at(StatisticsRow row, int h) const {
    return statistic_at(month, row, h);
  }
};

ValueExtent extent_of(const CharacteristicMonth& month, int days) {
  ValueExtent extent;
  if (const DayValues values = day_values(month, days); values.count > 0) {
    extent.add(values.smallest);
    extent.add(values.largest);
  }
  for (const StatisticsRow row : {kMedian, kUpperQuartile, kLowerQuartile, kUpperDecile,
                                  kLowerDecile}) {
    for (int h = 0; h < kHours; ++h) {
      if (const auto value = statistic_at(month, row, h)) extent.add(*value);
    }
  }
  return extent;
}

// The runs of consecutive hours where `defined` holds: [first, last] pairs.
template <typename Defined>
std::vector<std::pair<int, int>> runs_of_hours(Defined defined) {
  std::vector<std::pair<int, int>> runs;
  for (int h = 0; h < kHours; ++h) {
    if (!defined(h)) continue;
    // An hour extends the last run only if it follows directly on that run's end; otherwise it
    // starts a new one. Hours 0, 1, 2 and 5 give [0, 2] and [5, 5].
    if (!runs.empty() && runs.back().second == h - 1) {
      runs.back().second = h;
    } else {
      runs.emplace_back(h, h);
    }
  }
  return runs;
}

// The runs of hours that have both the lower and the upper statistic.
std::vector<std::pair<int, int>> band_runs(const Plot& plot, StatisticsRow lower,
                                           StatisticsRow upper) {
  // Cutting the band where either statistic is missing leaves a gap there instead of a shape
  // bridging hours without data.
  return runs_of_hours([&](int h) { return plot.at(lower, h) && plot.at(upper, h); });
}

// A band between the lower and the upper statistic, a polygon over each run of hours that has
// both; a lone hour is a short bar, a few units high where its two statistics are equal.
void draw_band(XmlWriter& svg, const Plot& plot, StatisticsRow lower, StatisticsRow upper,
               std::string_view fill, std::string_view name) {
  const auto runs = band_runs(plot, lower, upper);
  // Leaves no empty group behind when there is nothing to fill.
  if (runs.empty()) return;
  svg.open("g", {{"class", std::string(name)}, {"fill", std::string(fill)}});
  constexpr double kLoneHalfWidth = 0.3;  // hours
  constexpr double kLeastHalfHeight = 2;
  for (const auto& [first, last] : runs) {
    std::string points;
    const auto add = [&points](double x, double y) {
      if (!points.empty()) points += ' ';
      points += coordinate(x) + "," + coordinate(y);
    };
    // Over a single hour the polygon would have no width, so a bar reaching 0.3 hours, about 8
    // units, to each side stands in for it.
    if (first == last) {
      const double middle =
          (plot.y_of(*plot.at(upper, first)) + plot.y_of(*plot.at(lower, first))) / 2;
      // The upper statistic has the smaller y, hence min for the top and max for the bottom. Two
      // equal statistics at y 200 give a bar from 198 to 202; a pair further apart than that keeps
      // its own heights.
      const double top = std::min(plot.y_of(*plot.at(upper, first)), middle - kLeastHalfHeight);
      const double bottom =
          std::max(plot.y_of(*plot.at(lower, first)), middle + kLeastHalfHeight);
      add(x_of_hour(first - kLoneHalfWidth), top);
      add(x_of_hour(first + kLoneHalfWidth), top);
      add(x_of_hour(first + kLoneHalfWidth), bottom);
      add(x_of_hour(first - kLoneHalfWidth), bottom);
    } else {
      // The outline runs along the upper statistic from left to right and back along the lower
      // one, so that it closes without crossing itself.
      for (int h = first; h <= last; ++h) add(x_of_hour(h), plot.y_of(*plot.at(upper, h)));
      for (int h = last; h >= first; --h) add(x_of_hour(h), plot.y_of(*plot.at(lower, h)));
    }
    svg.leaf("polygon", {{"points", points}});
  }
  svg.close();
}

constexpr std::string_view kDotRadius = "2.4";
constexpr std::string_view kDotOpacity = "0.6";

// Every day's value as a dot; an hour's dots are spread a little across it in day order, so
// that equal values lie side by side.
void draw_days(XmlWriter& svg, const Plot& plot) {
  if (day_values(plot.month, plot.days).count == 0) return;
  svg.open("g", {{"class", "days"}, {"fill", std::string(kDotColour)},
                 {"fill-opacity", std::string(kDotOpacity)}});
  constexpr double kSpread = 0.4;  // hours, from the hour's first dot to its last
  for (int h = 0; h < kHours; ++h) {
    // The hour's dots are counted first because the distance between them depends on how many
    // there are.
    int shown = 0;
    for (int day = 1; day <= plot.days; ++day) shown += plot.month.cells[day][h].shown ? 1 : 0;
    int place = 0;
    for (int day = 1; day <= plot.days; ++day) {
      const DayCell& cell = plot.month.cells[day][h];
      if (!cell.shown) continue;
      // A lone dot stays on the hour, which also avoids dividing by shown - 1 = 0. Three dots get
      // the places 0, 1 and 2 and so the offsets -0.2, 0 and 0.2 hours. The place advances only
      // for shown cells, so blank days leave no gaps.
      const double offset = shown == 1 ? 0 : kSpread * (place++ / (shown - 1.0) - 0.5);
      svg.leaf("circle", {{"cx", coordinate(x_of_hour(h + offset))},
                          {"cy", coordinate(plot.y_of(cell.value))},
                          {"r", std::string(kDotRadius)}});
    }
  }
  svg.close();
}

std::int16_t hour_count(const CharacteristicMonth& month, int h) {
  // The statistics table is laid out by column, not by hour; column_of_hour gives the column that
  // belongs to the hour.
  return month.statistics[kCount][column_of_hour(h)];
}

// Under the hours, the count of values each hour's statistics rest on (none where it is 0).
void draw_counts(XmlWriter& svg, const CharacteristicMonth& month) {
  svg.open("g", {{"class", "counts"}, {"font-size", "10"}, {"text-anchor", "middle"},
                 {"fill", std::string(kCountColour)}});
  // The row's caption ends 10 units left of the plot area; its own text-anchor overrides the
  // centring set for the group.
  svg.element("text", "values",
              {{"x", coordinate(kLeft - 10)}, {"y", coordinate(kCountRow)},
               {"text-anchor", "end"}});
  for (int h = 0; h < kHours; ++h) {
    const std::int16_t count = hour_count(month, h);
    if (count <= 0) continue;
    svg.element("text", std::to_string(count),
                {{"x", coordinate(x_of_hour(h))}, {"y", coordinate(kCountRow)}});
  }
  svg.close();
}

// A median of fewer values than this is drawn hollow, and the line to and from it dashed.
constexpr int kFewValues = 3;
constexpr std::string_view kDashes = "5 4";

bool few_values(const Plot& plot, int h) { return hour_count(plot.month, h) < kFewValues; }

bool any_few_medians(const CharacteristicMonth& month) {
  for (int h = 0; h < kHours; ++h) {
    if (statistic_at(month, kMedian, h) && hour_count(month, h) < kFewValues) return true;
  }
  return false;
}

// The line through the hours first..last, dashed or not.
void median_piece(XmlWriter& svg, const Plot& plot, int first, int last, bool dashed) {
  std::string points;
  for (int h = first; h <= last; ++h) {
    if (!points.empty()) points += ' ';
    points += coordinate(x_of_hour(h)) + "," + coordinate(plot.y_of(*plot.at(kMedian, h)));
  }
  if (dashed) {
    svg.leaf("polyline", {{"points", points}, {"stroke-dasharray", std::string(kDashes)}});
  } else {
    svg.leaf("polyline", {{"points", points}});
  }
}

void draw_median(XmlWriter& svg, const Plot& plot) {
  const auto runs = runs_of_hours([&](int h) { return plot.at(kMedian, h).has_value(); });
  svg.open("g", {{"class", "median-line"}, {"fill", "none"},
                 {"stroke", std::string(kMedianColour)}, {"stroke-width", "2.4"},
                 {"stroke-linejoin", "round"}});
  const auto dashed = [&](int h) { return few_values(plot, h) || few_values(plot, h + 1); };
  for (const auto& [first, last] : runs) {
    // Pieces of segments alike: solid, or dashed where either end has few values.
    for (int start = first; start < last;) {
      int end = start + 1;
      while (end < last && dashed(end) == dashed(start)) ++end;
      median_piece(svg, plot, start, end, dashed(start));
      start = end;
    }
  }
  svg.close();
  svg.open("g", {{"class", "median"}, {"fill", std::string(kMedianColour)},
                 {"stroke", "#ffffff"}, {"stroke-width", "1.2"}});
  for (int h = 0; h < kHours; ++h) {
    const auto median = plot.at(kMedian, h);
    if (!median) continue;
    if (few_values(plot, h)) {
      svg.open("circle", {{"cx", coordinate(x_of_hour(h))},
                          {"cy", coordinate(plot.y_of(*median))},
                          {"r", "3.6"}, {"fill", "#ffffff"},
                          {"stroke", std::string(kMedianColour)}, {"stroke-width", "1.8"}});
    } else {
      svg.open("circle", {{"cx", coordinate(x_of_hour(h))},
                          {"cy", coordinate(plot.y_of(*median))},
                          {"r", "3.6"}});
    }
    const std::int16_t count = hour_count(plot.month, h);
    svg.element("title", std::to_string(h) + " UT: median " + value_with_unit(plot.label, *median) +
                             " (" + std::to_string(count) +
                             (count == 1 ? " value)" : " values)"));
    svg.close();
  }
  svg.close();
}

// One legend entry: its mark drawn by `mark` at x, then its text; returns where the next
// begins (the text's width reckoned at 7 units a character of the legend's font).
template <typename Mark>
double legend_entry(XmlWriter& svg, double x, double y, std::string_view text, Mark mark) {
  mark(x, y);
  svg.element("text", text, {{"x", coordinate(x + 24)}, {"y", coordinate(y + 4)}});
  // 24 units for the mark, the text, then a gap of 18: "median" at x 70 puts the next entry at 70
  // + 24 + 42 + 18 = 154. The size counts bytes, which equals characters as long as the legend's
  // texts are plain ASCII.
  return x + 24 + 7 * static_cast<double>(text.size()) + 18;
}

// The legend names what the plot draws, and only that.
void draw_legend(XmlWriter& svg, const Plot& plot) {
  constexpr double y = 62;
  const bool medians = !runs_of_hours([&](int h) { return plot.at(kMedian, h).has_value(); })
                            .empty();
  if (!medians) return;  // no value at all: the plot says "no data"
  svg.open("g", {{"class", "legend"}, {"font-size", "12"}, {"fill", std::string(kTextColour)}});
  double x = kLeft;
  x = legend_entry(svg, x, y, "median", [&](double at, double middle) {
    svg.leaf("line", {{"x1", coordinate(at)}, {"y1", coordinate(middle)},
                      {"x2", coordinate(at + 18)}, {"y2", coordinate(middle)},
                      {"stroke", std::string(kMedianColour)}, {"stroke-width", "2.4"}});
    svg.leaf("circle", {{"cx", coordinate(at + 9)}, {"cy", coordinate(middle)}, {"r", "3.6"},
                        {"fill", std::string(kMedianColour)}, {"stroke", "#ffffff"},
                        {"stroke-width", "1.2"}});
  });
  const auto swatch = [&](std::string_view fill) {
    // The fill is captured by value because swatch's parameter is gone by the time legend_entry
    // calls the returned function; the writer outlives it and is taken by reference.
    return [&svg, fill](double at, double middle) {
      svg.leaf("rect", {{"x", coordinate(at)}, {"y", coordinate(middle - 6)}, {"width", "18"},
                        {"height", "12"}, {"fill", std::string(fill)}});
    };
  };
  // Asks the same question as draw_band, so the legend and the drawing agree on whether a band is
  // there. An entry left out takes no room, since x moves on only with an entry.
  if (!band_runs(plot, kLowerQuartile, kUpperQuartile).empty()) {
    x = legend_entry(svg, x, y, "quartiles LQ-UQ", swatch(kQuartileFill));
  }
  if (!band_runs(plot, kLowerDecile, kUpperDecile).empty()) {
    x = legend_entry(svg, x, y, "deciles LD-UD", swatch(kDecileFill));
  }
  x = legend_entry(svg, x, y, "days' values", [&](double at, double middle) {
    // Three sample dots, the middle one 2 units higher and the outer two 2 units lower, to look
    // like scattered values.
    for (const double dx : {4.0, 9.0, 14.0}) {
      svg.leaf("circle", {{"cx", coordinate(at + dx)},
                          {"cy", coordinate(middle + (dx == 9.0 ? -2 : 2))},
                          {"r", std::string(kDotRadius)}, {"fill", std::string(kDotColour)},
                          {"fill-opacity", std::string(kDotOpacity)}});
    }
  });
  legend_entry(svg, x, y, "values an hour", [&](double at, double middle) {
    // The 12 is only a sample figure, set in the size and colour of the count row.
    svg.element("text", "12", {{"x", coordinate(at + 9)}, {"y", coordinate(middle + 4)},
                               {"font-size", "10"}, {"text-anchor", "middle"},
                               {"fill", std::string(kCountColour)}});
  });
  svg.close();
}

}  // namespace

std::string month_plot_svg(int k, const CharacteristicMonth& month, int days,
                           const MonthDescription& description) {
  const CharacteristicLabel& label = characteristic_labels()[k];
  std::string out;
  XmlWriter svg(out);
  const std::string station = description.station.empty() ? "" : ", " + description.station;
  open_plot(svg, "plot", kWidth, kHeight, label.name + station + ", " + month_title(description));

  // Title: the characteristic, the station and the month; below it what the plot holds.
  svg.open("text", {{"x", coordinate(kLeft)}, {"y", "26"}, {"font-size", "18"},
                    {"fill", std::string(kTextColour)}});
  svg.element("tspan", label.name, {{"font-weight", "bold"}});
  svg.text("  " + description.station + (description.station.empty() ? "" : ", ") +
           month_title(description));
  svg.close();
  const DayValues values = day_values(month, days);
  const std::string unit = unit_or_none(label) + " (table unit " + label.table_unit + ")";
  svg.element("text",
              unit + ", " + std::to_string(values.count) +
                  (values.count == 1 ? " value" : " values") + " on " +
                  std::to_string(values.days) + " of " + std::to_string(days) +
                  (days == 1 ? " day" : " days") +
                  (any_few_medians(month) ? "; hollow, dashed: a median of 1 or 2 values" : ""),
              {{"x", coordinate(kLeft)}, {"y", "44"}, {"font-size", "12"}, {"fill", "#555555"}});

  const ValueExtent extent = extent_of(month, days);
  draw_value_title(svg, kArea, label);
  if (extent.empty()) {
    draw_hour_axis(svg, kArea, kHourLabels, kHourTitle);
    draw_no_data(svg, kArea);
    return out;
  }
  PlotArea area = kArea;
  area.scale = plot_scale(extent.smallest, extent.largest);
  const Plot plot{label, month, days, area};
  draw_legend(svg, plot);
  draw_value_axis(svg, area, label.decimals);
  draw_hour_axis(svg, kArea, kHourLabels, kHourTitle);
  draw_counts(svg, month);
  draw_band(svg, plot, kLowerDecile, kUpperDecile, kDecileFill, "deciles");
  draw_band(svg, plot, kLowerQuartile, kUpperQuartile, kQuartileFill, "quartiles");
  draw_days(svg, plot);
  draw_median(svg, plot);
  draw_frame(svg, kArea);
  svg.finish();
  return out;
}

}  // namespace saotables
