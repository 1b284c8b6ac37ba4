// left-out.csv, the inputs a run left out (with --keep-going): a header row, then an input a
// row, in the order they were left out: file, line, column, error, report (comma separated,
// fields quoted where they hold a comma, a quote, CR or LF, UTF-8, LF line ends as the other
// CSV files); line, column and error empty where the report names none. And the list the
// archive's and the network's pages show of them: their count, linked to the file, and the
// first few named.
#pragma once

#include <string>
#include <string_view>

#include "core/left_out_inputs.hpp"
#include "core/left_out_spool.hpp"
#include "export/export_files.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

inline constexpr std::string_view kLeftOutFile = "left-out.csv";

// Writes the list's file, a few kilobytes at a time; the header alone where it has no input.
void write_left_out_csv(const LeftOutRows& rows, const WritePart& write);

// Writes the list's file alone into the folder, replacing the one there. Failures throw the OPEN
// or WRITE error naming the file.
void export_left_out(const std::string& folder, const LeftOutRows& rows);

// One row of the file, its line end included.
void append_left_out_row(std::string& csv, const LeftOutInput& input);

// The page's paragraph of the inputs left out, where there are any: "3 inputs left out in
// part or whole" linked to left-out.csv, then the first of them in a list, each its file, its
// line where it has one, and its report.
void left_out_list_html(XmlWriter& html, const LeftOutInputs& inputs);

}  // namespace saotables
