// What the plots of the month and of the archive share: the font and the colours of their
// texts, axes and grid.
#pragma once

#include <string_view>

namespace saotables {

constexpr std::string_view kPlotFont =
    "DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif";
constexpr std::string_view kPlotTextColour = "#202020";
constexpr std::string_view kPlotMutedColour = "#5b6472";
constexpr std::string_view kPlotAxisColour = "#404040";
constexpr std::string_view kPlotGridColour = "#e3e3e3";
constexpr std::string_view kPlotBackground = "#ffffff";

}  // namespace saotables
