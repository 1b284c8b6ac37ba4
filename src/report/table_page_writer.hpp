// The fourteen table pages of the output file.
#pragma once

#include "report/output_file.hpp"
#include "run/month_store.hpp"
#include "run/run_options.hpp"

namespace saotables {

// Runs the hourly selection, then for each characteristic in catalogue order its statistics
// and its page: header lines, hour header line, day lines, three empty lines and the seven
// statistics lines. latitude and longitude are the station's, as the input last gave them.
void TablePageWriter(OutputFile& output, MonthStore& store, const RunOptions& options,
                     float latitude, float longitude);

}  // namespace saotables
