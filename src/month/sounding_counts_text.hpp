// The lines that count a run's soundings left out or repeated, as its notices word them:
// "87,991 soundings repeat a time stamp already read". Words only: the driver shows them.
#pragma once

#include <cstdint>
#include <string>

#include "core/year_month.hpp"
#include "month/sounding_filing.hpp"

namespace saotables {

// 87991 as "87,991".
std::string with_thousands(long long count);

// What a count of repeated time stamps is called: "476 soundings repeat a time stamp already
// read", or where repeats are dropped "476 repeated soundings left out".
std::string repeats_text(long long count, RepeatedStamps repeats);

// The line before a month's pages where its soundings repeat time stamps already read
// ("2020-04: " and repeats_text); empty where none do.
std::string month_repeats_text(YearMonth month, long long count, RepeatedStamps stamps);

// The line of a month not written, whose only soundings are from 23:55 on the month before's
// last day.
std::string carried_over_text(YearMonth month);

// The line at the end of a run over chosen months: the soundings of other months left out;
// empty for none.
std::string other_months_text(std::uint64_t count);

// The line at the end of a run with --code: the soundings of other stations left out; empty
// for none.
std::string other_stations_text(std::uint64_t count);

}  // namespace saotables
