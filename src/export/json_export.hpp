// The whole month in one JSON document (month.json).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "export/month_description.hpp"
#include "stats/month_tables.hpp"

namespace saotables {

// station, system, scaling and editing (when given), year, month, days, latitude, longitude,
// soundings_filed (per day), soundings_left_out (by reason), and per characteristic its name,
// unit, table_unit, plot file, values and letters (day x hour, null where the cell is blank),
// statistics (per statistic 24 hours, null where the hour's count gives none) and the letters
// of the statistics' cells.
// Written piece by piece through `write`, a characteristic at a time, so that only one
// characteristic's values stand in memory as JSON at once.
void write_month_json(const MonthDescription& description, const MonthTables& tables,
                      const std::function<void(std::string_view)>& write);

// The whole document as one text.
std::string month_json(const MonthDescription& description, const MonthTables& tables);

}  // namespace saotables
