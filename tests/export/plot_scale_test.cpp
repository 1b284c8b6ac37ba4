// The value axis of a plot: whole ticks of 1, 2 or 5 times a power of ten around the values.
#include "export/plot_scale.hpp"

#include <gtest/gtest.h>

namespace saotables {
namespace {

TEST(PlotScale, TicksHoldTheValues) {
  struct Case {
    std::int32_t smallest, largest;
    PlotScale scale;
  };
  const Case cases[] = {
      {29, 81, {20, 90, 10}},       // foF2 2.9 to 8.1 MHz: a tick every 1 MHz
      {211, 269, {200, 280, 10}},   // h'F in km: 270 would put 269 on the frame
      {386, 416, {385, 420, 5}},
      {300, 900, {200, 1000, 100}},
      {52, 52, {50, 54, 1}},        // one value: room on either side
      {-104, -104, {-110, -98, 2}},
      {-104, 90, {-150, 100, 50}},  // a negative value below the rest
      {3, 2, {1, 4, 1}},            // given the wrong way round
  };
  for (const Case& c : cases) {
    const PlotScale scale = plot_scale(c.smallest, c.largest);
    SCOPED_TRACE(std::to_string(c.smallest) + ".." + std::to_string(c.largest));
    EXPECT_LT(scale.low, std::min(c.smallest, c.largest));
    EXPECT_GT(scale.high, std::max(c.smallest, c.largest));
    EXPECT_LE((scale.high - scale.low) / scale.step, 8);
    EXPECT_EQ(scale.low % scale.step, 0);
    EXPECT_EQ(scale.high % scale.step, 0);
    EXPECT_EQ(scale.step, c.scale.step);
    EXPECT_EQ(scale.low, c.scale.low);
    EXPECT_EQ(scale.high, c.scale.high);
  }
}

TEST(PlotScale, TickLabelsShowTheDecimalsTheStepNeeds) {
  struct Case {
    std::int32_t tick, step;
    int decimals;
    const char* label;
  };
  const Case cases[] = {
      {40, 10, 1, "4"},     {45, 5, 1, "4.5"},   {290, 10, 2, "2.9"}, {300, 50, 2, "3.0"},
      {300, 100, 2, "3"},   {250, 10, 0, "250"}, {-20, 10, 1, "-2"},  {7, 1, 2, "0.07"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tick_label(c.tick, c.step, c.decimals), c.label) << c.tick << "/" << c.step;
  }
}

}  // namespace
}  // namespace saotables
