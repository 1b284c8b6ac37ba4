// The runs over chosen months: --month (that month's tables alone, whatever month the first
// sounding is of) and --each-month (a set of outputs for every month of the inputs).
#pragma once

#include "report/console.hpp"
#include "core/run_plan.hpp"
#include "run/left_out_notices.hpp"

namespace saotables {

// Reads the inputs once and writes the months (reading/archive_reading.hpp). The pages go to
// the file the output name (or, with --each-month, its template) names, or one month after
// another, oldest first, to standard output (output_fd) when it names none. With --each-month
// a month is written once it is complete, and --export DIR writes each month into
// DIR/YYYY-MM and the archive's overview into DIR at the end. Ends with a notice of the
// soundings of other months left out, where there were any; a month whose soundings repeat
// time stamps says so as it is written. The inputs are read as `left_out` says, and it counts
// those left out.
void run_months(const RunPlan& line, int output_fd, Console& notices, Console& pages,
                LeftOutNotices& left_out);

}  // namespace saotables
