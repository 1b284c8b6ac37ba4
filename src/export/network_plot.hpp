// The network's plots as SVG: the map of its stations on a latitude/longitude graticule, each
// a labelled dot whose <title> gives its name and months; and for each characteristic the
// stations' month x hour median maps side by side (north first), on one colour scale shared by
// all of them, so that the network is seen at a glance.
#pragma once

#include <span>
#include <string>

#include "export/network_overview.hpp"

namespace saotables {

// The <svg> element (class "network-map").
std::string network_map_svg(std::span<const NetworkStation> stations);

// The <svg> element (class "network-plot") of characteristic k; stations in the order given
// (north first).
std::string network_plot_svg(int k, std::span<const NetworkStation> stations);

}  // namespace saotables
