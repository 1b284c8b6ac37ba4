// The end of every run, once for each month it writes: the month's tables computed once, the
// exports first when a folder is given for them, then the fourteen pages; the tables and the
// exports take the place of the old ones together, once every one of them is complete, so
// that a failure leaves all as it was.
#pragma once

#include <functional>
#include <string>

#include "core/month_store.hpp"
#include "core/run_options.hpp"
#include "export/archive_overview.hpp"
#include "report/console.hpp"
#include "report/output_file.hpp"

namespace saotables {

// Writes the month; latitude and longitude are the station's as the pages show them. The
// output is committed unless `more_follow` (standard output taking one month after another).
// Returns what the archive's overview keeps of the month.
MonthOverview write_month(const MonthStore& store, float latitude, float longitude,
                          OutputFile& output, const RunOptions& options,
                          const std::string& export_folder, bool more_follow = false);

// Runs `read` with the notices held in a room of 64 KiB and written a block at a time (a
// month can give tens of thousands). The holding ends before anything else is written, so
// their bytes reach the file as one write each would have put them there; a reading that
// fails writes them out before its error goes on. At a terminal they are shown as they come,
// for someone may be watching a slow input.
void with_notices_held(Console& notices, const std::function<void()>& read);

}  // namespace saotables
