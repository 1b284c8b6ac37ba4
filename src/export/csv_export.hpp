// The month as two CSV tables (comma separated, a header row, UTF-8, LF line ends): the values
// of every day and hour, and the statistics of every characteristic and hour.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/month_store.hpp"

#include "export/archive_overview.hpp"

#include "export/month_description.hpp"
#include "stats/month_tables.hpp"

namespace saotables {

// hourly.csv: date, hour, then per characteristic its value and "<name>_letters", the two
// characters after the value in its page cell; both empty where the cell is blank.
std::string hourly_csv(const MonthDescription& description, const MonthTables& tables);

// soundings.csv: every sounding filed, a day at a time, each day's in time order: the date and
// time (HH:MM:SS) of its time stamp (from 23:55 on, the day before the one it counts for), then per characteristic its value as the record gives it (the shortest decimal
// text of the number read, in the physical unit, before any cut to the table unit or
// substitution) and "<name>_letters", the two characters its page cell would show after a
// value; both empty where the record gives no value. Written through `write` a day at a time.
void write_soundings_csv(const MonthDescription& description, const MonthStore& store,
                         const std::function<void(std::string_view)>& write);

// statistics.csv: characteristic, unit, hour, median, count, upper_quartile, lower_quartile,
// quartile_range, upper_decile, lower_decile; empty where the hour's count gives no value.
std::string statistics_csv(const MonthTables& tables);

// months.csv: statistics.csv's rows of every month, oldest first, after a leading "month"
// (YYYY-MM); the rows alone with CsvHeader::left_out.
enum class CsvHeader { written, left_out };
std::string months_csv(std::span<const MonthOverview> months,
                       CsvHeader header = CsvHeader::written);

// The network's months.csv: the rows of months.csv of each station in turn after a leading
// "station" (its code); the header line only where `header`.
std::string station_months_csv(std::span<const MonthOverview> months, std::string_view station,
                               bool header);

}  // namespace saotables
