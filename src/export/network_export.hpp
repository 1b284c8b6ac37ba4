// --export DIR over more than one station: besides each station's folder DIR/CODE (its months
// and its overview), the network's overview in DIR itself: stations.csv, months.csv with a
// station column, map.svg, left-out.csv (the run's, export/left_out_export.hpp), a plot per characteristic of every station (<name>.svg) and
// index.html.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/left_out_spool.hpp"
#include "export/network_overview.hpp"

namespace saotables {

// The names of the overview's files in DIR.
std::vector<std::string> network_file_names();

// Writes the overview of the stations (in order of their codes) into the folder, made where
// missing, replacing files of these names, all together once every one is written; the plots
// show the stations north first; left-out.csv holds `left_out`. Failures throw the OPEN or
// WRITE error naming the file.
void export_network(const std::string& folder, std::span<const NetworkStation> stations,
                    const LeftOutRows& left_out = {});

}  // namespace saotables
