// The network's plots as SVG: the map of its stations on a latitude/longitude graticule, each
// a labelled dot whose <title> gives its name and months; and for each characteristic the
// stations' month x hour median maps side by side (north first), on one colour scale shared by
// all of them, so that the network is seen at a glance.
#pragma once

#include <span>

#include "export/network_overview.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

// Writes the <svg> element (class "network-map") with `out`, whose elements stay open.
void write_network_map(XmlWriter& out, std::span<const NetworkStation> stations);

// Writes the <svg> element (class "network-plot") of characteristic k with `out`, whose
// elements stay open; the stations in the order given (north first).
void write_network_plot(XmlWriter& out, int k, std::span<const NetworkStation* const> stations);

}  // namespace saotables
