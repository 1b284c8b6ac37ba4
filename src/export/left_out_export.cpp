/*
 * Turns the inputs a run left out into CSV rows and into a list for an HTML page. The CSV rows
 * gather in one buffer that is handed on whenever it is full, either to a caller's writer or into
 * a replacement file. The HTML list works from a separate summary holding the total and the first
 * few inputs, so it never goes through the rows.
 */
#include "export/left_out_export.hpp"

#include <string>

#include "export/text_escape.hpp"

namespace saotables {

namespace {

constexpr std::string_view kHeader = "file,line,column,error,report\n";

// Written out whenever the rows pass this many bytes.
constexpr std::size_t kWrittenAt = std::size_t{32} << 10;

// Zero or less leaves the field empty; the caller still adds the comma, so a row keeps its five
// fields.
void append_number(std::string& csv, long long number) {
  if (number > 0) csv += std::to_string(number);
}

}  // namespace

void append_left_out_row(std::string& csv, const LeftOutInput& input) {
  append_csv_field(csv, clean_text(input.file));
  csv += ',';
  append_number(csv, input.line);
  csv += ',';
  append_number(csv, input.column);
  csv += ',';
  append_number(csv, input.number);
  csv += ',';
  append_csv_field(csv, clean_text(input.report));
  csv += '\n';
}

void write_left_out_csv(const LeftOutRows& rows, const WritePart& write) {
  std::string csv(kHeader);
  visit_left_out(rows, [&](const LeftOutInput& input) {
    append_left_out_row(csv, input);
    // Tested after a whole row, so each part ends at a line end and may pass the limit by part of
    // a row.
    if (csv.size() >= kWrittenAt) {
      write(csv);
      csv.clear();
    }
  });
  // The remainder, which is the header alone when there were no rows.
  write(csv);
}

void export_left_out(const std::string& folder, const LeftOutRows& rows) {
  ReplacementFile file = write_export_file(
      folder, kLeftOutFile, [&rows](const WritePart& write) { write_left_out_csv(rows, write); });
  // Until this commit the new file only stands beside the old one.
  commit_replacement(file);
}

void left_out_list_html(XmlWriter& html, const LeftOutInputs& inputs) {
  if (inputs.count == 0) return;
  const std::string count = std::to_string(inputs.count);
  html.open("section", {{"class", "left-out"}, {"id", "left-out"}});
  html.open("p");
  html.element("a", count + (inputs.count == 1 ? " input" : " inputs") +
                        " left out in part or whole",
               {{"href", std::string(kLeftOutFile)}});
  // The count can exceed the inputs kept: 12 with 10 kept reads ", the first 10 of them:".
  if (inputs.count > inputs.first.size()) {
    html.text(", the first " + std::to_string(inputs.first.size()) + " of them:");
  } else {
    html.text(":");
  }
  html.close();
  html.open("ol");
  for (const LeftOutInput& input : inputs.first) {
    html.open("li");
    html.element("code", clean_text(input.file));
    if (input.line > 0) html.text(" line " + std::to_string(input.line));
    html.text(": " + clean_text(input.report));
    html.close();
  }
  html.close();
  html.close();
}

}  // namespace saotables
