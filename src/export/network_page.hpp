// The network's page (DIR/index.html over the stations' folders): self-contained as the
// archive's page: the table of stations, each linked to its own overview, the map, then a
// section per characteristic with the stations' medians side by side. Written through one
// writer in parts as they fill.
#pragma once

#include <span>

#include "core/left_out_inputs.hpp"
#include "export/network_overview.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

// Writes the head, the summary (with the run's inputs left out, where there are any), the
// table of stations (by code) and the map, leaving <html>, <body> and <main> open in `html`
// for the sections.
void network_html_start(XmlWriter& html, std::span<const NetworkStation> stations,
                        const LeftOutInputs& left_out);

// Writes the section of characteristic k with its plot of the stations (north first).
void network_html_section(XmlWriter& html, int k,
                          std::span<const NetworkStation* const> northward);

// The page ends with page_end() (page_frame.hpp), after the sections.

}  // namespace saotables
