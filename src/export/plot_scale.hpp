// The value axis of a plot: a range of whole ticks around the month's values, in table units.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace saotables {

struct PlotScale {
  std::int32_t low = 0;   // the lowest tick, below every value
  std::int32_t high = 0;  // the highest tick, above every value
  std::int32_t step = 1;  // 1, 2 or 5 times a power of ten
};

// The smallest and the largest of the values added; empty while none is.
struct ValueExtent {
  std::int32_t smallest = std::numeric_limits<std::int32_t>::max();
  std::int32_t largest = std::numeric_limits<std::int32_t>::min();
  bool empty() const { return smallest > largest; }
  void add(std::int32_t value) {
    smallest = std::min(smallest, value);
    largest = std::max(largest, value);
  }
};

// Ticks of at most eight steps that hold the values from smallest to largest with a margin.
PlotScale plot_scale(std::int32_t smallest, std::int32_t largest);

// The tick value in the physical unit with only the decimals its step needs: foF2 ticks every
// 1 MHz (step 10, 1 decimal) are "4", "5"; every 0.5 MHz "4.5"; heights "250".
std::string tick_label(std::int32_t tick, std::int32_t step, int decimals);

}  // namespace saotables
