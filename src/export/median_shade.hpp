// The shade of a median in the plots of many months: light for the lowest of the plot's
// range, dark for its highest, through the blue of the month plots.
#pragma once

#include <string>
#include <string_view>

#include "export/characteristic_labels.hpp"
#include "export/plot_scale.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

// "#rrggbb" at `fraction` 0 (lowest) to 1 (highest), clamped.
std::string median_shade(double fraction);

// An hour without a median: a white cell with a grey border inside x, y, width, height, apart
// from every shade.
void draw_no_median_cell(XmlWriter& svg, double x, double y, double width, double height);

// Whether the legend's note shows the mark of an hour without a median before it.
enum class NoMedianMark { none, cell };

// The legend under such a plot, from `left` at `top`: the shades from the lowest median to the
// highest with both values and `note` beside them; or `none` where there is no median.
void draw_median_legend(XmlWriter& svg, const CharacteristicLabel& label,
                        const ValueExtent& range, double left, double top,
                        std::string_view none, std::string_view note,
                        NoMedianMark mark = NoMedianMark::none);

}  // namespace saotables
