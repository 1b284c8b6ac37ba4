// Where the stations' code labels stand on the network's map: beside each dot, covering no
// dot and no other label, inside the map. Each label tries the four sides of its dot (right,
// left, above, below) and then the four corners, close first, then a step farther at a time;
// a label that had to go farther than the first step is drawn with a line to its dot, and
// takes a place where that line crosses no other dot or label, and no line drawn before
// crosses the label. Where no place is free within reach (a crowd too thick for its labels),
// the label takes the place that covers least, and of those the one whose line crosses least.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace saotables {

struct MapBox {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

struct MapPoint {
  double x = 0;
  double y = 0;
};

struct MapDot {
  double x = 0;
  double y = 0;
  double label_width = 0;  // the width of its label's text
};

struct MapLabel {
  double x = 0;  // where the text is anchored, on its baseline
  double y = 0;
  std::string_view anchor = "start";  // SVG text-anchor: start, middle or end
  MapBox box;                         // what the text covers
  bool far = false;                   // beyond the first step: drawn with a line to its dot
};

constexpr double kMapDotRadius = 5;       // the dot; its white ring is 1.5 more
constexpr double kMapLabelFontSize = 11;  // the labels' font size

// The width a label of `characters` letters and digits takes in the map's font.
double map_label_width(std::size_t characters);

// The labels of the dots, in their order, each inside `frame`.
std::vector<MapLabel> place_map_labels(std::span<const MapDot> dots, const MapBox& frame);

// Where the line from a dot to its label that stands off ends: the point of the label's box
// nearest the dot.
MapPoint leader_end(const MapDot& dot, const MapLabel& label);

// Whether the boxes share any area.
bool boxes_overlap(const MapBox& a, const MapBox& b);

// What a dot covers, its ring and a little room around it.
MapBox dot_box(const MapDot& dot);

}  // namespace saotables
