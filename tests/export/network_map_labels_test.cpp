// The stations' labels on the network's map: none covers a dot or another label, each stays in
// the map, and a label stands close to its own dot unless the crowd pushes it off.
#include "export/network_map_labels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace saotables {
namespace {

// The map of the overview: 360 by 180 degrees at two units a degree.
constexpr MapBox kFrame{40, 36, 40 + 720, 36 + 360};

MapDot dot_at(double latitude, double longitude) {
  const double east = longitude > 180 ? longitude - 360 : longitude;
  return {40 + (east + 180) * 2, 36 + (90 - latitude) * 2, map_label_width(5)};
}

// Whether the line from (x, y) to `end` runs through the inside of the box, looked for at 4097
// points along it (a check apart from the placing's own).
bool segment_crosses(double x, double y, const MapPoint& end, const MapBox& box) {
  for (int i = 0; i <= 4096; ++i) {
    const double t = i / 4096.0;
    const double px = x + (end.x - x) * t;
    const double py = y + (end.y - y) * t;
    if (px > box.left && px < box.right && py > box.top && py < box.bottom) return true;
  }
  return false;
}

// Every label clear of every dot and every other label, inside the frame.
void expect_clear(const std::vector<MapDot>& dots, const std::vector<MapLabel>& labels) {
  ASSERT_EQ(labels.size(), dots.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const MapBox& box = labels[i].box;
    EXPECT_GE(box.left, kFrame.left) << i;
    EXPECT_LE(box.right, kFrame.right) << i;
    EXPECT_GE(box.top, kFrame.top) << i;
    EXPECT_LE(box.bottom, kFrame.bottom) << i;
    EXPECT_NEAR(box.right - box.left, dots[i].label_width, 1e-9) << i;
    for (std::size_t j = 0; j < dots.size(); ++j) {
      EXPECT_FALSE(boxes_overlap(box, dot_box(dots[j]))) << "label " << i << " on dot " << j;
      if (j != i) {
        EXPECT_FALSE(boxes_overlap(box, labels[j].box)) << "label " << i << " on label " << j;
      }
    }
  }
}

// The five real stations (Bear Lake and Boulder 7 degrees apart, whose labels met before),
// and each at the edges of the map, where a label must not leave it.
TEST(NetworkMapLabels, TheRealStationsLabelsCoverNoDotAndNoLabel) {
  const std::vector<MapDot> dots{dot_at(41.934, 248.471), dot_at(40.0, 255.0),
                                 dot_at(-12.45, 130.95), dot_at(-33.3, 26.5),
                                 dot_at(69.6, 19.2)};
  const std::vector<MapLabel> labels = place_map_labels(dots, kFrame);
  expect_clear(dots, labels);
  for (const MapLabel& label : labels) EXPECT_FALSE(label.far);  // room close to each
  const std::vector<MapDot> edges{dot_at(0, 179.9), dot_at(0, -180), dot_at(89.9, 0),
                                  dot_at(-90, 0), dot_at(89.9, 179.9)};
  expect_clear(edges, place_map_labels(edges, kFrame));
}

// Where the label stands against its dot: right of it first, anchored as the text is drawn.
TEST(NetworkMapLabels, ALabelTakesTheFirstFreeSide) {
  struct Case {
    std::vector<MapDot> others;  // around the dot at (400, 200)
    std::string_view anchor;
    double x_sign;  // where the label's centre is against the dot: +1 right, -1 left, 0 above
    double y_sign;  // or below
  };
  const double w = map_label_width(5);
  const std::vector<Case> cases{
      {{}, "start", 1, 0},
      {{{430, 200, w}}, "end", -1, 0},                   // a dot on the right
      {{{430, 200, w}, {370, 200, w}}, "middle", 0, -1},  // and on the left
      {{{430, 200, w}, {370, 200, w}, {400, 180, w}}, "middle", 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<MapDot> dots{{400, 200, w}};
    dots.insert(dots.end(), c.others.begin(), c.others.end());
    const MapLabel label = place_map_labels(dots, kFrame).front();
    EXPECT_EQ(label.anchor, c.anchor) << c.others.size();
    const double x = (label.box.left + label.box.right) / 2 - 400;
    const double y = (label.box.top + label.box.bottom) / 2 - 200;
    EXPECT_EQ(x > 1 ? 1 : x < -1 ? -1 : 0, c.x_sign) << c.others.size();
    EXPECT_EQ(y > 1 ? 1 : y < -1 ? -1 : 0, c.y_sign) << c.others.size();
    EXPECT_FALSE(label.far);
  }
}

// A dot walled in on every side and corner by eight others: its label must stand off, and its
// line goes out through a gap between them, not across one.
TEST(NetworkMapLabels, ALineToALabelThatStandsOffPassesBetweenTheDots) {
  const double w = map_label_width(5);
  std::vector<MapDot> dots{{400, 200, w}};
  for (const double dx : {-28.0, 0.0, 28.0}) {
    for (const double dy : {-22.0, 0.0, 22.0}) {
      if (dx != 0 || dy != 0) dots.push_back({400 + dx, 200 + dy, w});
    }
  }
  const std::vector<MapLabel> labels = place_map_labels(dots, kFrame);
  expect_clear(dots, labels);
  ASSERT_TRUE(labels[0].far);
  const MapPoint end = leader_end(dots[0], labels[0]);
  for (std::size_t j = 1; j < dots.size(); ++j) {
    EXPECT_FALSE(segment_crosses(400, 200, end, dot_box(dots[j]))) << "crosses dot " << j;
  }
}

// A crowded network: twenty-five stations within 40 degrees of latitude and 60 of longitude (a
// dense continental network), at places from a fixed pseudo-random sequence, no two dots on
// one another. Labels that find no room close by go farther, with a line to their dot, and
// still cover nothing.
TEST(NetworkMapLabels, ACrowdedNetworkStillHasEveryLabelClear) {
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525U + 1013904223U;
    return static_cast<double>(state >> 8) / static_cast<double>(1U << 24);
  };
  std::vector<MapDot> dots;
  for (int tried = 0; tried < 100000 && dots.size() < 25; ++tried) {
    const MapDot dot = dot_at(30 + 40 * next(), -10 + 60 * next());
    bool apart = true;
    for (const MapDot& other : dots) apart = apart && !boxes_overlap(dot_box(dot), dot_box(other));
    if (apart) dots.push_back(dot);
  }
  ASSERT_EQ(dots.size(), 25U);
  const std::vector<MapLabel> labels = place_map_labels(dots, kFrame);
  expect_clear(dots, labels);
  int far = 0;
  for (const MapLabel& label : labels) far += label.far ? 1 : 0;
  EXPECT_GT(far, 0);  // the crowd did push some off
  // The lines of the labels that stand off pass between the dots and the labels wherever the
  // crowd leaves a way. Two dots are walled in (one meets another dot in every direction; the
  // other's only way out runs up to the map's edge through room that other labels take), so
  // two lines cross a dot; two cross a label. Placed without regard to their lines, 12 crossed
  // a dot and 6 a label.
  int lines_across_dots = 0;
  int lines_across_labels = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (!labels[i].far) continue;
    const MapPoint end = leader_end(dots[i], labels[i]);
    for (std::size_t j = 0; j < dots.size(); ++j) {
      if (j == i) continue;
      lines_across_dots += segment_crosses(dots[i].x, dots[i].y, end, dot_box(dots[j])) ? 1 : 0;
      lines_across_labels += segment_crosses(dots[i].x, dots[i].y, end, labels[j].box) ? 1 : 0;
    }
  }
  EXPECT_LE(lines_across_dots, 2);
  EXPECT_LE(lines_across_labels, 2);
}

}  // namespace
}  // namespace saotables
