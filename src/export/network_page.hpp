// The network's page (DIR/index.html over the stations' folders): self-contained as the
// archive's page: the table of stations, each linked to its own overview, the map, then a
// section per characteristic with the stations' medians side by side. Written in parts.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/left_out_inputs.hpp"
#include "export/network_overview.hpp"

namespace saotables {

// The head, the summary (with the run's inputs left out, where there are any), the table of
// stations and the map (the <svg> of network_map_svg).
std::string network_html_start(std::span<const NetworkStation> stations, std::string_view map_svg,
                               const LeftOutInputs& left_out);

// The section of characteristic k with its plot (the <svg> of network_plot_svg).
std::string network_html_section(int k, std::string_view plot_svg);

// The page ends with page_end() (page_frame.hpp).

}  // namespace saotables
