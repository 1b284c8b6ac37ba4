// What the plots draw alike: the <svg> element with its title and background, and a plot area
// of values against hours with its value axis (ticks of plot_scale), hour axis, frame and the
// characteristic's name along the value axis.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "export/characteristic_labels.hpp"
#include "export/plot_scale.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

// The plot area in SVG user units and the values it spans, from scale.low at the bottom to
// scale.high at the top.
struct PlotArea {
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
  PlotScale scale;

  double y_of(std::int32_t value) const;
};

// Opens the <svg> element (class `svg_class`, the given size, the plots' font), which stays
// open in `svg`, and writes its <title> and a white background.
void open_plot(XmlWriter& svg, std::string_view svg_class, double width, double height,
               const std::string& title);

// Hours -0.5 to 24.5 across the area, so that the markers of 00 and 23 UT stand clear of the
// frame.
double x_of_hour(const PlotArea& area, double hour);

// A tick under every hour, a grid line and a label every third; "Hour (UT)" at title_y.
void draw_hour_axis(XmlWriter& svg, const PlotArea& area, double labels_y, double title_y);

// A tick, a label and (inside the frame) a grid line at every step of the scale.
void draw_value_axis(XmlWriter& svg, const PlotArea& area, int decimals);

// The characteristic's name and unit, turned along the value axis at the left edge.
void draw_value_title(XmlWriter& svg, const PlotArea& area, const CharacteristicLabel& label);

void draw_frame(XmlWriter& svg, const PlotArea& area);

// The frame, with "no data" in its middle, for a plot without a value; then the plot's end.
void draw_no_data(XmlWriter& svg, const PlotArea& area);

}  // namespace saotables
