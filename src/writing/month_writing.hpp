// Writing one month, once for each month a run writes: the month's tables computed once, the
// exports first when a folder is given for them, then the fourteen pages; the tables and the
// exports take the place of the old ones together, once every one of them is complete, so
// that a failure leaves all as it was.
#pragma once

#include <string>

#include "core/month_in_hand.hpp"
#include "export/archive_overview.hpp"
#include "export/html_report.hpp"
#include "report/output_file.hpp"

namespace saotables {

// Whether more months follow on the same output (standard output taking one month after
// another): the output is then not committed after this month.
enum class MoreMonths { none, follow };

// Where the archive's overview keeps a month's whole statistics: none (no overview), or a
// keeper, under a slot of the month's own (kNewSlot: a new one).
struct OverviewKeeping {
  MonthStatisticsKeeper* keeper = nullptr;
  std::uint32_t slot = MonthStatisticsKeeper::kNewSlot;
};

// Writes the month's pages into `output` and its exports into `export_folder` ("" none), its
// export page leading to `links`. Returns what the archive's overview keeps of the month
// (nothing without a keeper).
MonthOverview write_month(const MonthInHand& month, OutputFile& output,
                          const std::string& export_folder, MoreMonths more = MoreMonths::none,
                          const MonthPageLinks& links = {}, OverviewKeeping keeping = {});

// The month's exports alone, into `folder`, committed together; left-out.csv lists
// `left_out`.
void write_month_exports(const MonthInHand& month, const std::string& folder,
                         const LeftOutRows& left_out = {});

}  // namespace saotables
