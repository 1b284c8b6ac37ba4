/*
 * Gives the plots their common ground: open_plot starts the picture, and the axis functions draw
 * round a PlotArea, whose edges and scale fix where an hour and a value fall. The curves or cells
 * of a plot line up with its axes only if they take their places from x_of_hour and y_of too.
 * Callers open the plot first and finish it themselves, except after draw_no_data, which does so
 * for them.
 */
#include "export/plot_axes.hpp"

#include "export/plot_style.hpp"
#include "export/scaled_number.hpp"

namespace saotables {

namespace {

// Half an hour of margin on each side keeps marks at 0 and 24 off the frame. The axis thus spans
// 25 hours: in an area from 60 to 560, hour 0 falls at 70 and hour 24 at 550.
constexpr double kFirstHour = -0.5;
constexpr double kLastHour = 24.5;
constexpr int kHourTickStep = 3;

}  // namespace

// The low end of the scale is at the bottom, as y grows downward. With top 50, bottom 250 and a
// scale of 0 to 100, the value 25 falls at 250 - 200 * 0.25 = 200. The scale's ends must differ,
// and a value beyond them falls outside the area, since nothing is clamped.
double PlotArea::y_of(std::int32_t value) const {
  return bottom - (bottom - top) * static_cast<double>(value - scale.low) /
                      static_cast<double>(scale.high - scale.low);
}

// The viewBox repeats the size, so a style sheet can shrink the picture and the drawing scales
// with it. The svg element stays open, and the background is its first shape, under all that
// follows.
void open_plot(XmlWriter& svg, std::string_view svg_class, double width, double height,
               const std::string& title) {
  svg.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                   {"class", std::string(svg_class)},
                   {"viewBox", "0 0 " + coordinate(width) + " " + coordinate(height)},
                   {"width", coordinate(width)},
                   {"height", coordinate(height)},
                   {"font-family", std::string(kPlotFont)},
                   {"role", "img"}});
  svg.element("title", title);
  svg.leaf("rect", {{"width", coordinate(width)}, {"height", coordinate(height)},
                    {"fill", std::string(kPlotBackground)}});
}

double x_of_hour(const PlotArea& area, double hour) {
  return area.left + (area.right - area.left) * (hour - kFirstHour) / (kLastHour - kFirstHour);
}

void draw_hour_axis(XmlWriter& svg, const PlotArea& area, double labels_y, double title_y) {
  svg.open("g", {{"class", "hour-axis"}, {"font-size", "12"}, {"text-anchor", "middle"},
                 {"fill", std::string(kPlotTextColour)}});
  // Hour 24 is included, which makes 25 ticks, nine of them (0, 3, ... 24) long, labelled and
  // given a grid line.
  for (int hour = 0; hour <= 24; ++hour) {
    const double x = x_of_hour(area, hour);
    const bool major = hour % kHourTickStep == 0;
    if (major) {
      svg.leaf("line", {{"x1", coordinate(x)}, {"y1", coordinate(area.top)},
                        {"x2", coordinate(x)}, {"y2", coordinate(area.bottom)},
                        {"stroke", std::string(kPlotGridColour)}});
    }
    svg.leaf("line", {{"x1", coordinate(x)}, {"y1", coordinate(area.bottom)},
                      {"x2", coordinate(x)}, {"y2", coordinate(area.bottom + (major ? 6 : 3))},
                      {"stroke", std::string(kPlotAxisColour)}});
    if (major) {
      svg.element("text", two_digits(hour), {{"x", coordinate(x)}, {"y", coordinate(labels_y)}});
    }
  }
  svg.element("text", "Hour (UT)",
              {{"x", coordinate((area.left + area.right) / 2)}, {"y", coordinate(title_y)},
               {"font-size", "13"}});
  svg.close();
}

void draw_value_axis(XmlWriter& svg, const PlotArea& area, int decimals) {
  svg.open("g", {{"class", "value-axis"}, {"font-size", "12"}, {"text-anchor", "end"},
                 {"fill", std::string(kPlotTextColour)}});
  // The step must be above 0 for the loop to end, and the top of the scale gets its tick only when
  // it lies a whole number of steps above the low end: 0 to 100 by 25 gives five.
  for (std::int32_t tick = area.scale.low; tick <= area.scale.high; tick += area.scale.step) {
    const double y = area.y_of(tick);
    // Ticks at the ends lie on the area's edges, where a grid line would run along the frame.
    if (tick != area.scale.low && tick != area.scale.high) {
      svg.leaf("line", {{"x1", coordinate(area.left)}, {"y1", coordinate(y)},
                        {"x2", coordinate(area.right)}, {"y2", coordinate(y)},
                        {"stroke", std::string(kPlotGridColour)}});
    }
    svg.leaf("line", {{"x1", coordinate(area.left - 6)}, {"y1", coordinate(y)},
                      {"x2", coordinate(area.left)}, {"y2", coordinate(y)},
                      {"stroke", std::string(kPlotAxisColour)}});
    svg.element("text", tick_label(tick, area.scale.step, decimals),
                {{"x", coordinate(area.left - 10)}, {"y", coordinate(y + 4)}});
  }
  svg.close();
}

void draw_value_title(XmlWriter& svg, const PlotArea& area, const CharacteristicLabel& label) {
  const std::string title =
      label.unit.empty() ? label.name : label.name + " (" + label.unit + ")";
  const double middle = (area.top + area.bottom) / 2;
  // The text is centred on the same point it is turned about, so it stays centred on the axis's
  // height and reads upward.
  svg.element("text", title,
              {{"x", "20"}, {"y", coordinate(middle)}, {"font-size", "13"},
               {"text-anchor", "middle"}, {"fill", std::string(kPlotTextColour)},
               {"transform", "rotate(-90 20 " + coordinate(middle) + ")"}});
}

void draw_frame(XmlWriter& svg, const PlotArea& area) {
  svg.leaf("rect", {{"x", coordinate(area.left)}, {"y", coordinate(area.top)},
                    {"width", coordinate(area.right - area.left)},
                    {"height", coordinate(area.bottom - area.top)}, {"fill", "none"},
                    {"stroke", std::string(kPlotAxisColour)}});
}

// Stands in for the axes and the data, and finishes the writer: nothing may be drawn with `svg`
// afterwards.
void draw_no_data(XmlWriter& svg, const PlotArea& area) {
  draw_frame(svg, area);
  svg.element("text", "no data",
              {{"class", "no-data"}, {"x", coordinate((area.left + area.right) / 2)},
               {"y", coordinate((area.top + area.bottom) / 2 + 8)}, {"font-size", "22"},
               {"text-anchor", "middle"}, {"fill", "#777777"}});
  svg.finish();
}

}  // namespace saotables
