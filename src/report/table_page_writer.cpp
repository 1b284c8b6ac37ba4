/*
 * Writes a page for each characteristic: the header lines are lists of items matched in order to
 * formats parsed once, and write_table_body then adds the rest to the same output. All pages share
 * one heading, which holds views of the names and not copies. The hour line is built at compile
 * time on the five-column grid of the body's cells, so a change of cell width must be made in
 * both.
 */
#include "report/table_page_writer.hpp"

#include <array>

#include "report/formatted_write.hpp"
#include "report/month_names.hpp"
#include "report/table_body_writer.hpp"
#include "core/characteristic_catalogue.hpp"

namespace saotables {

namespace {

// The 25 cells of five characters in a body line; the A125 format below must agree with it.
constexpr std::size_t kLineLength = 125;

// Five blanks, then each hour 0..23 right-justified in five columns: hour h ends in column
// 5h + 10, the last column of its cell in the table lines.
constexpr std::array<char, kLineLength> make_hour_header_line() {
  std::array<char, kLineLength> line{};
  line.fill(' ');
  for (int h = 0; h < 24; ++h) {
    // An index is one less than its column: hour 0 goes to index 9 and hour 23 ends at 124, the
    // last of the line, with its tens digit at 123.
    const std::size_t last = static_cast<std::size_t>(5 * h + 9);
    line[last] = static_cast<char>('0' + h % 10);
    if (h >= 10) line[last - 1] = static_cast<char>('0' + h / 10);
  }
  return line;
}
constexpr std::array<char, kLineLength> hour_header_line = make_hour_header_line();

// The formats of the header, parsed once.
struct HeaderFormats {
  OutputFormat line_1 = parse_output_format("A1 5X A30 5X A10 A A10");
  OutputFormat line_2 = parse_output_format("5X A30 A F5.1 A F5.1 A12 A I4");
  OutputFormat name_line = parse_output_format("20X A10 A A10");
  OutputFormat title_line = parse_output_format("A 50X A");
  OutputFormat hour_line = parse_output_format("A125");
};

const HeaderFormats& header_formats() {
  static const HeaderFormats formats;
  return formats;
}

constexpr std::string_view kInUnitsOf = "  in units of";

}  // namespace

void write_page_header(OutputFile& output, const PageHeading& heading,
                       std::string_view name_text, std::string_view unit_text,
                       bool repeat_name) {
  const HeaderFormats& formats = header_formats();
  // Items are taken by the data descriptors in turn, so the order here must follow the notation:
  // the form feed fills A1, and the plain A takes the units phrase at its own length.
  const std::array line_1{text_item("\f"), text_item(heading.system_name), text_item(name_text),
                          text_item(kInUnitsOf), text_item(unit_text)};
  write_formatted(output, formats.line_1, line_1);

  // A month outside 1..12 takes entry 0, which keeps the index inside the table.
  const std::string_view month_name =
      heading.month >= 1 && heading.month <= 12 ? kMonthNames[heading.month] : kMonthNames[0];
  const std::array line_2{text_item(heading.station_name), text_item("   Latitude: "),
                          real_item(heading.latitude),     text_item("   Longitude: "),
                          real_item(heading.longitude),    text_item(month_name),
                          text_item(", "),                 integer_item(heading.year)};
  write_formatted(output, formats.line_2, line_2);

  if (repeat_name) {
    const std::array name_line{text_item(name_text), text_item(kInUnitsOf),
                               text_item(unit_text)};
    write_formatted(output, formats.name_line, name_line);
  }

  // The four characters of " Day" and 50 blanks put the second text at column 55.
  const std::array title_line{text_item(" Day"), text_item(" Time in UT")};
  write_formatted(output, formats.title_line, title_line);

  // The array has no terminating null, so the view is given its length.
  const std::array hour_line{
      text_item(std::string_view(hour_header_line.data(), hour_header_line.size()))};
  write_formatted(output, formats.hour_line, hour_line);
}

void write_table_pages(OutputFile& output, const MonthStore& store, const MonthTables& tables,
                       const RunOptions& options, float latitude, float longitude) {
  const PageHeading heading{options.system_name, options.station_name, latitude, longitude,
                            store.run_month, store.run_year};
  // Catalogue and tables are both indexed from 1, and the last index alone asks for the repeated
  // name line.
  for (int k = 1; k <= kCharacteristics; ++k) {
    write_page_header(output, heading, kCatalogue[k].name_text, kCatalogue[k].unit_text,
                      k == kCharacteristics);
    write_table_body(output, tables.characteristics[k], tables.days);
  }
}

}  // namespace saotables
