#include "export/network_map_labels.hpp"

#include <algorithm>
#include <limits>

namespace saotables {

namespace {

constexpr double kDotRoom = kMapDotRadius + 1.5 + 1;  // the dot, its ring, a little room
constexpr double kAscent = 8.5;                        // of the font, above the baseline
constexpr double kDescent = 2.5;
constexpr double kFirstGap = 3;  // between the dot's room and a label that stands close
constexpr double kStep = 10;     // each step farther
constexpr int kSteps = 14;
constexpr double kCorner = 0.75;  // a corner's reach along each axis, of the side's reach
constexpr int kSides = 8;         // right, left, above, below, then the four corners

double overlap_area(const MapBox& a, const MapBox& b) {
  const double wide = std::min(a.right, b.right) - std::max(a.left, b.left);
  const double high = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return wide > 0 && high > 0 ? wide * high : 0;
}

// The area of the box outside the frame.
double outside_area(const MapBox& box, const MapBox& frame) {
  const double area = (box.right - box.left) * (box.bottom - box.top);
  return area - overlap_area(box, frame);
}

MapLabel label_at(const MapDot& dot, int side, double gap) {
  const double high = kAscent + kDescent;
  const double width = dot.label_width;
  const double reach = kDotRoom + gap;
  const double corner = reach * kCorner;
  const bool right_side = side == 0 || side == 4 || side == 6;
  const bool left_side = side == 1 || side == 5 || side == 7;
  double left = dot.x - width / 2;
  if (side == 0) left = dot.x + reach;
  if (side == 1) left = dot.x - reach - width;
  if (side >= 4) left = right_side ? dot.x + corner : dot.x - corner - width;
  double top = dot.y - high / 2;
  if (side == 2) top = dot.y - reach - high;
  if (side == 3) top = dot.y + reach;
  if (side == 4 || side == 5) top = dot.y - corner - high;
  if (side == 6 || side == 7) top = dot.y + corner;
  MapLabel label;
  label.box = {left, top, left + width, top + high};
  label.y = top + kAscent;
  label.anchor = right_side ? "start" : left_side ? "end" : "middle";
  label.x = right_side ? left : left_side ? left + width : dot.x;
  return label;
}

// What the label covers that it must not: dots, labels placed before it, room outside.
double covered(const MapLabel& label, std::span<const MapBox> dots,
               std::span<const MapLabel> placed, const MapBox& frame) {
  double area = outside_area(label.box, frame) * 4;  // a label cut off is worse
  for (const MapBox& dot : dots) area += overlap_area(label.box, dot);
  for (const MapLabel& other : placed) area += overlap_area(label.box, other.box);
  return area;
}

}  // namespace

double map_label_width(std::size_t characters) {
  return static_cast<double>(characters) * 0.62 * kMapLabelFontSize + 2;
}

bool boxes_overlap(const MapBox& a, const MapBox& b) { return overlap_area(a, b) > 0; }

MapBox dot_box(const MapDot& dot) {
  return {dot.x - kDotRoom, dot.y - kDotRoom, dot.x + kDotRoom, dot.y + kDotRoom};
}

std::vector<MapLabel> place_map_labels(std::span<const MapDot> dots, const MapBox& frame) {
  std::vector<MapBox> dot_boxes;
  dot_boxes.reserve(dots.size());
  for (const MapDot& dot : dots) dot_boxes.push_back(dot_box(dot));
  std::vector<MapLabel> placed;
  placed.reserve(dots.size());
  for (const MapDot& dot : dots) {
    MapLabel best = label_at(dot, 0, kFirstGap);
    double least = std::numeric_limits<double>::infinity();
    for (int step = 0; step < kSteps && least > 0; ++step) {
      for (int side = 0; side < kSides && least > 0; ++side) {
        MapLabel label = label_at(dot, side, kFirstGap + kStep * step);
        label.far = step > 0;
        const double area = covered(label, dot_boxes, placed, frame);
        if (area < least) {
          least = area;
          best = label;
        }
      }
    }
    placed.push_back(best);
  }
  return placed;
}

}  // namespace saotables
