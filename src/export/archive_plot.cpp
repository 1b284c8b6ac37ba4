#include "export/archive_plot.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "export/characteristic_labels.hpp"
#include "export/plot_axes.hpp"
#include "export/plot_scale.hpp"
#include "export/plot_style.hpp"
#include "export/scaled_number.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

namespace {

// The drawing, in SVG user units: the cells, the month labels to their left, the hours above
// and below them, the legend under them.
constexpr double kLeft = 78;
constexpr double kTop = 66;
constexpr double kCellWidth = 27;
constexpr double kCellHeight = 14;
constexpr double kLegendHeight = 64;
constexpr double kRightMargin = 16;
constexpr int kHourLabelStep = 3;

constexpr std::string_view kTextColour = kPlotTextColour;
constexpr std::string_view kMutedColour = kPlotMutedColour;
constexpr std::string_view kFrameColour = "#c9cfd8";

// The shades run through these colours, light to dark, of the blue of the month plots; the
// lightest stands clearly apart from the white and grey hatching of an hour without a median.
struct Rgb {
  double r, g, b;
};
constexpr std::array<Rgb, 4> kRamp{{{190, 214, 237}, {143, 185, 220}, {46, 103, 163}, {11, 47, 94}}};

std::string hex_colour(const Rgb& colour) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text = "#";
  for (const double part : {colour.r, colour.g, colour.b}) {
    const int value = std::clamp(static_cast<int>(std::lround(part)), 0, 255);
    text += kDigits[value >> 4];
    text += kDigits[value & 0x0f];
  }
  return text;
}

// The shade of a value at fraction 0 (lowest) to 1 (highest) of the archive's range.
std::string shade(double fraction) {
  const double at = std::clamp(fraction, 0.0, 1.0) * (kRamp.size() - 1);
  const std::size_t low = std::min(static_cast<std::size_t>(at), kRamp.size() - 2);
  const double t = at - static_cast<double>(low);
  const Rgb& a = kRamp[low];
  const Rgb& b = kRamp[low + 1];
  return hex_colour({a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t});
}

using Range = ValueExtent;

Range median_range(int k, std::span<const MonthOverview> months) {
  Range range;
  for (const MonthOverview& month : months) {
    for (int h = 0; h < kHours; ++h) {
      if (const auto median = statistic_at(month.statistics[k], kMedian, h)) range.add(*median);
    }
  }
  return range;
}

double fraction_of(std::int32_t value, const Range& range) {
  return range.largest == range.smallest
             ? 0.5
             : static_cast<double>(value - range.smallest) /
                   static_cast<double>(range.largest - range.smallest);
}

// An hour without a median: a white cell with a grey border, apart from every shade.
constexpr std::string_view kNoMedianBorder = "#98a1ad";

void no_median_cell(XmlWriter& svg, double x, double y, double width, double height) {
  svg.leaf("rect", {{"class", "no-median"}, {"x", coordinate(x + 1.5)}, {"y", coordinate(y + 1.5)},
                    {"width", coordinate(width - 3)}, {"height", coordinate(height - 3)},
                    {"fill", "#ffffff"}, {"stroke", std::string(kNoMedianBorder)},
                    {"stroke-width", "1"}});
}

void draw_cells(XmlWriter& svg, int k, std::span<const MonthOverview> months, const Range& range) {
  const CharacteristicLabel& label = characteristic_labels()[k];
  svg.open("g", {{"class", "cells"}, {"stroke", "#ffffff"}, {"stroke-width", "0.6"}});
  for (std::size_t row = 0; row < months.size(); ++row) {
    const MonthOverview& month = months[row];
    const double y = kTop + kCellHeight * static_cast<double>(row);
    for (int h = 0; h < kHours; ++h) {
      const auto median = statistic_at(month.statistics[k], kMedian, h);
      if (!median) {
        no_median_cell(svg, kLeft + kCellWidth * h, y, kCellWidth, kCellHeight);
        continue;
      }
      const auto count = *statistic_at(month.statistics[k], kCount, h);
      svg.open("rect", {{"x", coordinate(kLeft + kCellWidth * h)}, {"y", coordinate(y)},
                        {"width", coordinate(kCellWidth)}, {"height", coordinate(kCellHeight)},
                        {"fill", shade(fraction_of(*median, range))}});
      svg.element("title", year_month_text(month.month) + " " + two_digits(h) + " UT: median " +
                               value_with_unit(label, *median) + " (" + std::to_string(count) +
                               (count == 1 ? " value)" : " values)"));
      svg.close();
    }
  }
  svg.close();
}

void draw_frame_and_labels(XmlWriter& svg, std::span<const MonthOverview> months) {
  const double bottom = kTop + kCellHeight * static_cast<double>(months.size());
  const double right = kLeft + kCellWidth * kHours;
  svg.leaf("rect", {{"class", "frame"}, {"x", coordinate(kLeft)}, {"y", coordinate(kTop)},
                    {"width", coordinate(right - kLeft)}, {"height", coordinate(bottom - kTop)},
                    {"fill", "none"}, {"stroke", std::string(kFrameColour)}});
  // A line where a year begins, inside the archive.
  svg.open("g", {{"class", "years"}, {"stroke", std::string(kMutedColour)}, {"stroke-width", "1"}});
  for (std::size_t row = 1; row < months.size(); ++row) {
    if (months[row].month.year == months[row - 1].month.year) continue;
    const double y = kTop + kCellHeight * static_cast<double>(row);
    svg.leaf("line", {{"x1", coordinate(kLeft - 4)}, {"y1", coordinate(y)},
                      {"x2", coordinate(right)}, {"y2", coordinate(y)}});
  }
  svg.close();
  svg.open("g", {{"class", "month-axis"}, {"font-size", "11"}, {"text-anchor", "end"},
                 {"fill", std::string(kTextColour)}});
  for (std::size_t row = 0; row < months.size(); ++row) {
    const double y = kTop + kCellHeight * (static_cast<double>(row) + 0.5) + 4;
    svg.element("text", year_month_text(months[row].month),
                {{"x", coordinate(kLeft - 6)}, {"y", coordinate(y)}});
  }
  svg.close();
  svg.open("g", {{"class", "hour-axis"}, {"font-size", "11"}, {"text-anchor", "middle"},
                 {"fill", std::string(kTextColour)}});
  for (int h = 0; h < kHours; h += kHourLabelStep) {
    const double x = kLeft + kCellWidth * (h + 0.5);
    svg.element("text", two_digits(h), {{"x", coordinate(x)}, {"y", coordinate(kTop - 6)}});
  }
  svg.element("text", "Hour (UT)", {{"x", coordinate((kLeft + right) / 2)},
                                    {"y", coordinate(kTop - 22)}, {"fill", std::string(kMutedColour)}});
  svg.close();
}

// The shades from the lowest median to the highest, with both values; or a word that there
// is none.
void draw_legend(XmlWriter& svg, int k, const Range& range, double top) {
  const CharacteristicLabel& label = characteristic_labels()[k];
  svg.open("g", {{"class", "legend"}, {"font-size", "11"}, {"fill", std::string(kTextColour)}});
  if (range.empty()) {
    svg.element("text", "no median in any month", {{"x", coordinate(kLeft)},
                                                    {"y", coordinate(top + 24)}});
    svg.close();
    return;
  }
  constexpr int kSteps = 24;
  constexpr double kStepWidth = 9;
  for (int i = 0; i < kSteps; ++i) {
    svg.leaf("rect", {{"x", coordinate(kLeft + kStepWidth * i)}, {"y", coordinate(top + 12)},
                      {"width", coordinate(kStepWidth)}, {"height", "12"},
                      {"fill", shade(static_cast<double>(i) / (kSteps - 1))}});
  }
  svg.element("text", "median " + value_with_unit(label, range.smallest),
              {{"x", coordinate(kLeft)}, {"y", coordinate(top + 38)}});
  svg.element("text", value_with_unit(label, range.largest),
              {{"x", coordinate(kLeft + kStepWidth * kSteps)}, {"y", coordinate(top + 38)},
               {"text-anchor", "end"}});
  const double note = kLeft + kStepWidth * kSteps + 16;
  no_median_cell(svg, note - 1.5, top + 10.5, 21, 15);
  svg.element("text", "no median; pointing at a cell shows its median and count",
              {{"x", coordinate(note + 24)}, {"y", coordinate(top + 22)},
               {"fill", std::string(kMutedColour)}});
  svg.close();
}

}  // namespace

std::string archive_plot_title(const std::string& what, std::span<const MonthOverview> months,
                               const std::string& station) {
  std::string title = what;
  if (!months.empty()) {
    title += ", " + year_month_text(months.front().month) + " to " +
             year_month_text(months.back().month);
  }
  return station.empty() ? title : station + ": " + title;
}

std::string archive_plot_svg(int k, std::span<const MonthOverview> months,
                             const std::string& station) {
  const CharacteristicLabel& label = characteristic_labels()[k];
  const Range range = median_range(k, months);
  const double bottom = kTop + kCellHeight * static_cast<double>(months.size());
  const double width = kLeft + kCellWidth * kHours + kRightMargin;
  const double height = bottom + kLegendHeight;
  const std::string title = archive_plot_title(
      label.name + " median by month and hour" + (label.unit.empty() ? "" : " (" + label.unit + ")"),
      months, station);

  std::string out;
  XmlWriter svg(out);
  open_plot(svg, "archive-plot", width, height, title);
  svg.element("text", title, {{"x", coordinate(kLeft)}, {"y", "20"}, {"font-size", "14"},
                              {"font-weight", "bold"}, {"fill", std::string(kTextColour)}});
  draw_cells(svg, k, months, range);
  draw_frame_and_labels(svg, months);
  draw_legend(svg, k, range, bottom);
  svg.finish();
  return out;
}

}  // namespace saotables
