/*
 * Turns a fraction into a colour by straight interpolation between fixed stops, and draws the
 * legend and the empty cell that go with those colours. The legend's bar takes its shades from the
 * same function that callers use for their medians, so the two agree.
 */
#include "export/median_shade.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "export/plot_style.hpp"

namespace saotables {

namespace {

struct Rgb {
  double r, g, b;
};
// Evenly spaced stops at fractions 0, 1/3, 2/3 and 1, each darker than the one before.
constexpr std::array<Rgb, 4> kRamp{{{190, 214, 237}, {143, 185, 220}, {46, 103, 163}, {11, 47, 94}}};

std::string hex_colour(const Rgb& colour) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text = "#";
  for (const double part : {colour.r, colour.g, colour.b}) {
    // Kept within 0..255 so that two hex digits hold it: 143 is 8 * 16 + 15, "8f".
    const int value = std::clamp(static_cast<int>(std::lround(part)), 0, 255);
    text += kDigits[value >> 4];
    text += kDigits[value & 0x0f];
  }
  return text;
}

}  // namespace

// Fraction 0.5 gives at = 1.5, so low = 1 and t = 0.5: halfway between the second and third stops
// is 94.5, 144, 191.5, rounded to "#5f90c0".
std::string median_shade(double fraction) {
  const double at = std::clamp(fraction, 0.0, 1.0) * (kRamp.size() - 1);
  // At fraction 1, `at` is 3; low is held at 2 with t = 1, so that low + 1 stays inside the ramp.
  const std::size_t low = std::min(static_cast<std::size_t>(at), kRamp.size() - 2);
  const double t = at - static_cast<double>(low);
  const Rgb& a = kRamp[low];
  const Rgb& b = kRamp[low + 1];
  return hex_colour({a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t});
}

// Inset by 1.5 on each side, so the border, half of it outside the rectangle, keeps clear of
// neighbouring cells. Width and height must exceed 3.
void draw_no_median_cell(XmlWriter& svg, double x, double y, double width, double height) {
  svg.leaf("rect", {{"class", "no-median"}, {"x", coordinate(x + 1.5)}, {"y", coordinate(y + 1.5)},
                    {"width", coordinate(width - 3)}, {"height", coordinate(height - 3)},
                    {"fill", "#ffffff"}, {"stroke", "#98a1ad"}, {"stroke-width", "1"}});
}

void draw_median_legend(XmlWriter& svg, const CharacteristicLabel& label,
                        const ValueExtent& range, double left, double top,
                        std::string_view none, std::string_view note, NoMedianMark mark) {
  svg.open("g", {{"class", "legend"}, {"font-size", "11"}, {"fill", std::string(kPlotTextColour)}});
  // Without a median there are no end values to print, so the text stands alone; the group has to
  // be closed here too.
  if (range.empty()) {
    svg.element("text", none, {{"x", coordinate(left)}, {"y", coordinate(top + 24)}});
    svg.close();
    return;
  }
  constexpr int kSteps = 24;
  constexpr double kStepWidth = 9;
  for (int i = 0; i < kSteps; ++i) {
    // Divided by kSteps - 1 so that the last of the 24 steps reaches exactly 1, the darkest shade.
    svg.leaf("rect", {{"x", coordinate(left + kStepWidth * i)}, {"y", coordinate(top + 12)},
                      {"width", coordinate(kStepWidth)}, {"height", "12"},
                      {"fill", median_shade(static_cast<double>(i) / (kSteps - 1))}});
  }
  svg.element("text", "median " + value_with_unit(label, range.smallest),
              {{"x", coordinate(left)}, {"y", coordinate(top + 38)}});
  svg.element("text", value_with_unit(label, range.largest),
              {{"x", coordinate(left + kStepWidth * kSteps)}, {"y", coordinate(top + 38)},
               {"text-anchor", "end"}});
  double at = left + kStepWidth * kSteps + 16;
  if (mark == NoMedianMark::cell) {
    // The cell's own inset turns 21 by 15 into 18 by 12 at `at`, level with the bar and as high;
    // the note then starts 6 units after it.
    draw_no_median_cell(svg, at - 1.5, top + 10.5, 21, 15);
    at += 24;
  }
  svg.element("text", note, {{"x", coordinate(at)}, {"y", coordinate(top + 22)},
                             {"fill", std::string(kPlotMutedColour)}});
  svg.close();
}

}  // namespace saotables
