// The fourteen table pages of the output file.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/month_store.hpp"
#include "core/run_options.hpp"
#include "report/output_file.hpp"
#include "stats/month_tables.hpp"

namespace saotables {

// What the header shows the same on every page.
struct PageHeading {
  std::string_view system_name;   // 30 characters
  std::string_view station_name;  // 30 characters
  float latitude = 0.0F;
  float longitude = 0.0F;
  std::int16_t month = 0;  // 1..12; 0 (no sounding accepted) shows 12 blanks
  std::int16_t year = 0;
};

// The lines of a page above its body: header lines 1 and 2, on the last page the name line
// again, the column title line and the hour header line. Header line 1 begins with a form
// feed.
void write_page_header(OutputFile& output, const PageHeading& heading,
                       std::string_view name_text, std::string_view unit_text,
                       bool repeat_name);

// For each characteristic in catalogue order its page of the month's tables: the header lines
// (the month and year the store's), the day lines, three empty lines and the seven statistics
// lines. latitude and longitude are the station's, as the input last gave them.
void write_table_pages(OutputFile& output, const MonthStore& store, const MonthTables& tables,
                       const RunOptions& options, float latitude, float longitude);

}  // namespace saotables
