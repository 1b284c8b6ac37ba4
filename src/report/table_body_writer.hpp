// The body of one page: day lines, three empty lines and the seven statistics lines.
#pragma once

#include <cstdint>

#include "report/output_file.hpp"
#include "run/month_store.hpp"
#include "stats/monthly_statistics.hpp"

namespace saotables {

void TableBodyWriter(OutputFile& output, const MonthStore& store, const ValueTable& values,
                     const LetterTable& letters, std::int16_t slash_free,
                     std::int16_t value_limit, const HourStatistics& statistics);

}  // namespace saotables
