// --export DIR: the month written besides the tables as hourly.csv, statistics.csv, month.json,
// a plot per characteristic (<name>.svg) and index.html.
#pragma once

#include <string>

#include "core/month_store.hpp"
#include "core/run_options.hpp"
#include "stats/month_tables.hpp"

namespace saotables {

// Creates the folder where it is missing and writes every file into it, replacing files of
// these names: the month's tables as the pages show them, described from the store. latitude
// and longitude are the station's, as the input last gave them. Failures throw the OPEN or
// WRITE error naming the folder or the file.
void export_month(const std::string& folder, const MonthStore& store, const MonthTables& tables,
                  const RunOptions& options, float latitude, float longitude);

}  // namespace saotables
