/*
 * Draws a grid of medians as SVG, a row per month and a column per hour. write_archive_plot first
 * scans the months for the smallest and largest median, then shades the cells by that one range
 * and hands the same range to the legend, so a shade means the same value in every row. The cells
 * are written before the frame and the year lines because SVG paints later elements over earlier
 * ones. Positions are computed from the constants below, and the height grows with the number of
 * months.
 */
#include "export/archive_plot.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "export/characteristic_labels.hpp"
#include "export/median_shade.hpp"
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
// Leaves room above the cells for three lines of text: the title at y 20, the hour caption at 66 -
// 22 = 44 and the hour labels at 66 - 6 = 60. A smaller value would push them into each other.
constexpr double kTop = 66;
constexpr double kCellWidth = 27;
constexpr double kCellHeight = 14;
constexpr double kLegendHeight = 64;
constexpr double kRightMargin = 16;
// Labels stand at hours 00, 03 and so on up to 21.
constexpr int kHourLabelStep = 3;

constexpr std::string_view kTextColour = kPlotTextColour;
constexpr std::string_view kMutedColour = kPlotMutedColour;
constexpr std::string_view kFrameColour = "#c9cfd8";

using Range = ValueExtent;

// Hours without a median are passed over, so the 0 stored for them cannot pull the smallest value
// down. If no month has a median, the range is returned as it was constructed.
Range median_range(int k, std::span<const MonthOverview> months) {
  Range range;
  for (const MonthOverview& month : months) {
    for (int h = 0; h < kHours; ++h) {
      if (const auto median = overview_median(month, k, h)) range.add(*median);
    }
  }
  return range;
}

// Maps the smallest median to 0 and the largest to 1: in a range of 40 to 120, a value of 60 gives
// 20 / 80 = 0.25. When all medians are equal the division would be by zero, so they get the middle
// shade. It is called just for cells that have a median, so the range has then had at least one
// value added.
double fraction_of(std::int32_t value, const Range& range) {
  return range.largest == range.smallest
             ? 0.5
             : static_cast<double>(value - range.smallest) /
                   static_cast<double>(range.largest - range.smallest);
}

void draw_cells(XmlWriter& svg, int k, std::span<const MonthOverview> months, const Range& range) {
  const CharacteristicLabel& label = characteristic_labels()[k];
  svg.open("g", {{"class", "cells"}, {"stroke", "#ffffff"}, {"stroke-width", "0.6"}});
  for (std::size_t row = 0; row < months.size(); ++row) {
    const MonthOverview& month = months[row];
    const double y = kTop + kCellHeight * static_cast<double>(row);
    for (int h = 0; h < kHours; ++h) {
      const auto median = overview_median(month, k, h);
      // An hour without a median still gets a mark of its own at the full cell size, and the loop
      // goes on before the median is dereferenced.
      if (!median) {
        draw_no_median_cell(svg, kLeft + kCellWidth * h, y, kCellWidth, kCellHeight);
        continue;
      }
      const auto count = overview_count(month, k, h);
      // The rect is opened rather than written as a leaf because its title must be a child
      // element; browsers show that title when the pointer rests on the cell.
      svg.open("rect", {{"x", coordinate(kLeft + kCellWidth * h)}, {"y", coordinate(y)},
                        {"width", coordinate(kCellWidth)}, {"height", coordinate(kCellHeight)},
                        {"fill", median_shade(fraction_of(*median, range))}});
      svg.element("title", year_month_text(month.month) + " " + two_digits(h) + " UT: median " +
                               value_with_unit(label, *median) + " (" + std::to_string(count) +
                               (count == 1 ? " value)" : " values)"));
      svg.close();
    }
  }
  svg.close();
}

// Uses the same row and column arithmetic as draw_cells; a change to one has to be made in the
// other, or labels and lines drift off the cells.
void draw_frame_and_labels(XmlWriter& svg, std::span<const MonthOverview> months) {
  const double bottom = kTop + kCellHeight * static_cast<double>(months.size());
  const double right = kLeft + kCellWidth * kHours;
  svg.leaf("rect", {{"class", "frame"}, {"x", coordinate(kLeft)}, {"y", coordinate(kTop)},
                    {"width", coordinate(right - kLeft)}, {"height", coordinate(bottom - kTop)},
                    {"fill", "none"}, {"stroke", std::string(kFrameColour)}});
  // A line where a year begins, inside the archive.
  svg.open("g", {{"class", "years"}, {"stroke", std::string(kMutedColour)}, {"stroke-width", "1"}});
  // Starts at the second row, since each month is compared with the one before it. If row 4 is the
  // first of a new year, its line lies at 66 + 14 * 4 = 122, the top edge of that row. Comparing
  // years instead of looking for January also finds the change when January is absent.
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
    // Half a row reaches the middle of the cell, and 4 more units lower the baseline so that the
    // text looks centred: the first label stands at 66 + 7 + 4 = 77.
    const double y = kTop + kCellHeight * (static_cast<double>(row) + 0.5) + 4;
    svg.element("text", year_month_text(months[row].month),
                {{"x", coordinate(kLeft - 6)}, {"y", coordinate(y)}});
  }
  svg.close();
  svg.open("g", {{"class", "hour-axis"}, {"font-size", "11"}, {"text-anchor", "middle"},
                 {"fill", std::string(kTextColour)}});
  for (int h = 0; h < kHours; h += kHourLabelStep) {
    // The middle of the column, to match the text-anchor: hour 3 is labelled at 78 + 27 * 3.5 =
    // 172.5.
    const double x = kLeft + kCellWidth * (h + 0.5);
    svg.element("text", two_digits(h), {{"x", coordinate(x)}, {"y", coordinate(kTop - 6)}});
  }
  svg.element("text", "Hour (UT)", {{"x", coordinate((kLeft + right) / 2)},
                                    {"y", coordinate(kTop - 22)}, {"fill", std::string(kMutedColour)}});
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

void write_archive_plot(XmlWriter& out, int k, std::span<const MonthOverview> months,
                        const std::string& station) {
  const CharacteristicLabel& label = characteristic_labels()[k];
  const Range range = median_range(k, months);
  // Twelve months end at 66 + 14 * 12 = 234, which makes the drawing 298 high with the legend; its
  // width is 78 + 27 * 24 + 16 = 742 for any number of months.
  const double bottom = kTop + kCellHeight * static_cast<double>(months.size());
  const double width = kLeft + kCellWidth * kHours + kRightMargin;
  const double height = bottom + kLegendHeight;
  const std::string title = archive_plot_title(
      label.name + " median by month and hour" + (label.unit.empty() ? "" : " (" + label.unit + ")"),
      months, station);

  // The drawing has a writer of its own, so finishing it below ends the svg without closing the
  // page elements that are open in out.
  XmlWriter svg = out.inner();
  open_plot(svg, "archive-plot", width, height, title);
  svg.element("text", title, {{"x", coordinate(kLeft)}, {"y", "20"}, {"font-size", "14"},
                              {"font-weight", "bold"}, {"fill", std::string(kTextColour)}});
  draw_cells(svg, k, months, range);
  draw_frame_and_labels(svg, months);
  draw_median_legend(svg, label, range, kLeft, bottom, "no median in any month",
                     "no median; pointing at a cell shows its median and count",
                     NoMedianMark::cell);
  svg.finish();
}

std::string archive_plot_svg(int k, std::span<const MonthOverview> months,
                             const std::string& station) {
  return markup_text([&](XmlWriter& svg) { write_archive_plot(svg, k, months, station); });
}

}  // namespace saotables
