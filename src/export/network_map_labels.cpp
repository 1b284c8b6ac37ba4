#include "export/network_map_labels.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace saotables {

namespace {

constexpr double kDotRoom = kMapDotRadius + 1.5 + 1;  // the dot, its ring, a little room
constexpr double kAscent = 8.5;                        // of the font, above the baseline
constexpr double kDescent = 2.5;
constexpr double kFirstGap = 3;  // between the dot's room and a label that stands close
constexpr double kStep = 10;     // each step farther
constexpr int kSteps = 14;
// Where a label stands against its dot: the direction of its nearest point from the dot, in
// parts of the reach (y down). A label close to its dot tries the four sides, then the four
// corners (three quarters of the reach along each axis); one that stands off tries those, then
// every fifteen degrees, then the openings between the dots around it (see openings).
struct Direction {
  double x;
  double y;
};
constexpr double kCorner = 0.75;
constexpr Direction kCloseDirections[] = {
    {1, 0},           {-1, 0},          {0, -1},          {0, 1},
    {kCorner, -kCorner}, {-kCorner, -kCorner}, {kCorner, kCorner}, {-kCorner, kCorner},
};
constexpr std::size_t kCloseSides = std::size(kCloseDirections);
constexpr int kTurns = 24;
// The rounds of looking again, for labels whose lines cross what was placed after them.
constexpr int kRounds = 3;

const std::vector<Direction>& directions() {
  static const std::vector<Direction> all = [] {
    std::vector<Direction> made(std::begin(kCloseDirections), std::end(kCloseDirections));
    for (int turn = 0; turn < kTurns; ++turn) {
      const double angle = 2 * std::numbers::pi * turn / kTurns;
      const auto part = [](double value) { return std::abs(value) < 1e-9 ? 0 : value; };
      made.push_back({part(std::cos(angle)), part(-std::sin(angle))});
    }
    return made;
  }();
  return all;
}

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

MapLabel label_at(const MapDot& dot, const Direction& toward, double gap) {
  const double high = kAscent + kDescent;
  const double width = dot.label_width;
  const double reach = kDotRoom + gap;
  const double x = dot.x + toward.x * reach;  // the label's point nearest the dot
  const double y = dot.y + toward.y * reach;
  const double left = toward.x > 0 ? x : toward.x < 0 ? x - width : x - width / 2;
  const double top = toward.y > 0 ? y : toward.y < 0 ? y - high : y - high / 2;
  MapLabel label;
  label.box = {left, top, left + width, top + high};
  label.y = top + kAscent;
  label.anchor = toward.x > 0 ? "start" : toward.x < 0 ? "end" : "middle";
  label.x = toward.x > 0 ? left : toward.x < 0 ? left + width : dot.x;
  return label;
}

// Whether the line from `from` to `to` runs through the inside of the box (it may touch an edge).
bool line_crosses(const MapPoint& from, const MapPoint& to, const MapBox& box) {
  double enter = 0;
  double leave = 1;
  // Keeps the part of the line where p * t <= q; false where none is left.
  const auto clip = [&enter, &leave](double p, double q) {
    if (p == 0) return q > 0;
    if (p < 0) {
      enter = std::max(enter, q / p);
    } else {
      leave = std::min(leave, q / p);
    }
    return enter < leave;
  };
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  return clip(-dx, from.x - box.left) && clip(dx, box.right - from.x) &&
         clip(-dy, from.y - box.top) && clip(dy, box.bottom - from.y);
}

// Whether two lines cross (lines that only touch, or that lie along one another, do not).
bool lines_cross(const MapPoint& a, const MapPoint& b, const MapPoint& c, const MapPoint& d) {
  const auto side = [](const MapPoint& from, const MapPoint& to, const MapPoint& point) {
    const double turn = (to.x - from.x) * (point.y - from.y) - (to.y - from.y) * (point.x - from.x);
    return turn > 0 ? 1 : turn < 0 ? -1 : 0;
  };
  return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

// What a place costs: the area it covers that it must not first (dots, other labels, room
// outside the map), then the dots its line crosses, then the labels its line crosses and the
// other lines across the label, then the other lines its line crosses.
struct PlaceCost {
  double area = std::numeric_limits<double>::infinity();
  int dots = 0;
  int labels = 0;
  int lines = 0;
  bool free() const { return area <= 0 && dots == 0 && labels == 0 && lines == 0; }
  bool operator<(const PlaceCost& other) const {
    if (area != other.area) return area < other.area;
    if (dots != other.dots) return dots < other.dots;
    if (labels != other.labels) return labels < other.labels;
    return lines < other.lines;
  }
};

// The labels as far as they are placed.
struct Placing {
  std::span<const MapDot> dots;
  std::vector<MapBox> dot_boxes;
  MapBox frame;
  std::vector<MapLabel> labels;  // one a dot
  std::vector<bool> placed;
};

MapPoint dot_point(const MapDot& dot) { return {dot.x, dot.y}; }

// What may meet the labels of one dot: the dots, labels and lines near it.
struct Nearby {
  std::vector<std::size_t> dots;    // whose boxes
  std::vector<std::size_t> labels;  // placed, whose boxes or lines
};

bool near(const MapBox& a, const MapBox& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// What lies within `reach` of dot `own`, its own dot and label left out.
Nearby nearby(const Placing& placing, std::size_t own, double reach) {
  const MapDot& dot = placing.dots[own];
  const MapBox region{dot.x - reach, dot.y - reach, dot.x + reach, dot.y + reach};
  Nearby found;
  for (std::size_t i = 0; i < placing.dots.size(); ++i) {
    if (i == own) continue;
    if (near(region, placing.dot_boxes[i])) found.dots.push_back(i);
    if (!placing.placed[i]) continue;
    const MapLabel& label = placing.labels[i];
    const MapPoint end = leader_end(placing.dots[i], label);
    const MapBox line{std::min(placing.dots[i].x, end.x), std::min(placing.dots[i].y, end.y),
                      std::max(placing.dots[i].x, end.x), std::max(placing.dots[i].y, end.y)};
    if (near(region, label.box) || (label.far && near(region, line))) found.labels.push_back(i);
  }
  return found;
}

// What dot `own`'s label costs at that place, against what is near it; counted only as far as
// needed to tell that it costs more than `least`.
PlaceCost cost_of(const Placing& placing, std::size_t own, const MapLabel& label,
                  const Nearby& near_it, const PlaceCost& least) {
  PlaceCost cost;
  cost.area = outside_area(label.box, placing.frame) * 4;  // a label cut off is worse
  for (const std::size_t i : near_it.dots) {
    cost.area += overlap_area(label.box, placing.dot_boxes[i]);
  }
  for (const std::size_t i : near_it.labels) {
    cost.area += overlap_area(label.box, placing.labels[i].box);
  }
  if (cost.area > least.area) return cost;
  const MapPoint dot = dot_point(placing.dots[own]);
  const MapPoint end = leader_end(placing.dots[own], label);
  if (label.far) {
    for (const std::size_t i : near_it.dots) {
      cost.dots += line_crosses(dot, end, placing.dot_boxes[i]) ? 1 : 0;
    }
  }
  for (const std::size_t i : near_it.labels) {
    const MapLabel& other = placing.labels[i];
    if (label.far) cost.labels += line_crosses(dot, end, other.box) ? 1 : 0;
    if (!other.far) continue;
    const MapPoint other_dot = dot_point(placing.dots[i]);
    const MapPoint other_end = leader_end(placing.dots[i], other);
    cost.labels += line_crosses(other_dot, other_end, label.box) ? 1 : 0;
    if (label.far) cost.lines += lines_cross(dot, end, other_dot, other_end) ? 1 : 0;
  }
  return cost;
}

// The directions from dot `own` through the openings between the other dots within `reach`
// of it, each through an opening's middle: where the crowd leaves only narrow ones, the
// regular directions may all miss them.
std::vector<Direction> openings(const Placing& placing, std::size_t own, double reach) {
  constexpr double kTurn = 2 * std::numbers::pi;
  const MapDot& dot = placing.dots[own];
  std::vector<std::pair<double, double>> blocked;  // from one angle to another, y down
  for (std::size_t i = 0; i < placing.dot_boxes.size(); ++i) {
    const MapBox& box = placing.dot_boxes[i];
    const double dx = std::max({box.left - dot.x, 0.0, dot.x - box.right});
    const double dy = std::max({box.top - dot.y, 0.0, dot.y - box.bottom});
    if (i == own || std::hypot(dx, dy) > reach) continue;
    const double middle = std::atan2((box.top + box.bottom) / 2 - dot.y,
                                     (box.left + box.right) / 2 - dot.x);
    double low = 0;
    double high = 0;
    for (const double x : {box.left, box.right}) {
      for (const double y : {box.top, box.bottom}) {
        const double off = std::remainder(std::atan2(y - dot.y, x - dot.x) - middle, kTurn);
        low = std::min(low, off);
        high = std::max(high, off);
      }
    }
    const double start = std::fmod(middle + low + 2 * kTurn, kTurn);
    blocked.emplace_back(start, start + high - low);
    blocked.emplace_back(start - kTurn, start + high - low - kTurn);  // past a whole turn
  }
  std::sort(blocked.begin(), blocked.end());
  std::vector<Direction> found;
  double covered = 0;
  const auto opening = [&found](double from, double to) {
    const double angle = (from + to) / 2;
    found.push_back({std::cos(angle), std::sin(angle)});
  };
  for (const auto& [start, end] : blocked) {
    if (start > covered) opening(covered, std::min(start, kTurn));
    covered = std::max(covered, end);
    if (covered >= kTurn) break;
  }
  if (!blocked.empty() && covered < kTurn) opening(covered, kTurn);
  return found;
}

// The place for dot `own`'s label that costs least, the first found where several do.
std::pair<MapLabel, PlaceCost> best_place(const Placing& placing, std::size_t own) {
  const MapDot& dot = placing.dots[own];
  std::vector<Direction> far = directions();
  const double farthest = kDotRoom + kFirstGap + kStep * (kSteps - 1);
  for (const Direction& toward : openings(placing, own, farthest)) far.push_back(toward);
  const Nearby near_it = nearby(placing, own, farthest + dot.label_width + kAscent + kDescent);
  MapLabel best = label_at(dot, far.front(), kFirstGap);
  PlaceCost least;
  for (int step = 0; step < kSteps && !least.free(); ++step) {
    const std::size_t sides = step == 0 ? kCloseSides : far.size();
    for (std::size_t side = 0; side < sides && !least.free(); ++side) {
      MapLabel label = label_at(dot, far[side], kFirstGap + kStep * step);
      label.far = step > 0;
      const PlaceCost cost = cost_of(placing, own, label, near_it, least);
      if (cost < least) {
        least = cost;
        best = label;
      }
    }
  }
  return {best, least};
}

}  // namespace

double map_label_width(std::size_t characters) {
  return static_cast<double>(characters) * 0.62 * kMapLabelFontSize + 2;
}

bool boxes_overlap(const MapBox& a, const MapBox& b) { return overlap_area(a, b) > 0; }

MapBox dot_box(const MapDot& dot) {
  return {dot.x - kDotRoom, dot.y - kDotRoom, dot.x + kDotRoom, dot.y + kDotRoom};
}

MapPoint leader_end(const MapDot& dot, const MapLabel& label) {
  return {std::clamp(dot.x, label.box.left, label.box.right),
          std::clamp(dot.y, label.box.top, label.box.bottom)};
}

std::vector<MapLabel> place_map_labels(std::span<const MapDot> dots, const MapBox& frame) {
  Placing placing{dots, {}, frame, std::vector<MapLabel>(dots.size()),
                  std::vector<bool>(dots.size(), false)};
  for (const MapDot& dot : dots) placing.dot_boxes.push_back(dot_box(dot));
  for (std::size_t own = 0; own < dots.size(); ++own) {
    placing.labels[own] = best_place(placing, own).first;
    placing.placed[own] = true;
  }
  // A label whose line crosses what was placed after it, or that a line placed after it
  // crosses, looks again now that every label is placed, and moves where that costs less.
  for (int round = 0; round < kRounds; ++round) {
    bool moved = false;
    for (std::size_t own = 0; own < dots.size(); ++own) {
      const PlaceCost now = cost_of(placing, own, placing.labels[own],
                                    nearby(placing, own, std::numeric_limits<double>::max()), {});
      if (now.free()) continue;
      const auto [label, cost] = best_place(placing, own);
      if (!(cost < now)) continue;
      placing.labels[own] = label;
      moved = true;
    }
    if (!moved) break;
  }
  return placing.labels;
}

}  // namespace saotables
