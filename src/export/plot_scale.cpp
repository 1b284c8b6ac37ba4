#include "export/plot_scale.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "export/scaled_number.hpp"

namespace saotables {

namespace {

constexpr int kMostSteps = 8;

// The largest multiple of step at or below value (floor division for negatives too).
std::int64_t floor_to(std::int64_t value, std::int64_t step) {
  const std::int64_t quotient = value / step;
  return (quotient * step > value ? quotient - 1 : quotient) * step;
}

std::int64_t ceil_to(std::int64_t value, std::int64_t step) {
  return -floor_to(-value, step);
}

}  // namespace

PlotScale plot_scale(std::int32_t smallest, std::int32_t largest) {
  if (largest < smallest) std::swap(smallest, largest);
  // A margin of a twentieth of the range (of the value, for a single one) on either side, so
  // that no point sits on the frame.
  const std::int64_t range = static_cast<std::int64_t>(largest) - smallest;
  const std::int64_t margin =
      std::max<std::int64_t>(1, (range > 0 ? range : std::llabs(smallest)) / 20);
  const std::int64_t bottom = smallest - margin;
  const std::int64_t top = largest + margin;
  constexpr std::array<std::int64_t, 3> kMantissas{1, 2, 5};
  for (std::int64_t power = 1;; power *= 10) {
    for (const std::int64_t mantissa : kMantissas) {
      const std::int64_t step = mantissa * power;
      const std::int64_t low = floor_to(bottom, step);
      const std::int64_t high = ceil_to(top, step);
      if ((high - low) / step <= kMostSteps) {
        return {static_cast<std::int32_t>(low), static_cast<std::int32_t>(high),
                static_cast<std::int32_t>(step)};
      }
    }
  }
}

std::string tick_label(std::int32_t tick, std::int32_t step, int decimals) {
  // Each trailing zero of the step is a decimal the label does without.
  int dropped = 0;
  for (std::int32_t rest = step; dropped < decimals && rest % 10 == 0; rest /= 10) ++dropped;
  std::int32_t shown = tick;
  for (int i = 0; i < dropped; ++i) shown /= 10;
  return scaled_text(shown, decimals - dropped);
}

}  // namespace saotables
