// A CSV file read back as RFC 4180 describes it: fields split at commas, quoted fields with
// doubled quotes inside, records ending in LF (the export's line end; CR LF is refused).
#pragma once

#include <string>
#include <vector>

namespace saotables::testing {

struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::string error;  // empty when the text is well-formed

  // The field of a row under the header's name; "<no column NAME>" when there is none.
  std::string field(std::size_t row, const std::string& name) const {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (header[i] == name) return rows.at(row).at(i);
    }
    return "<no column " + name + ">";
  }
};

inline CsvTable read_csv(const std::string& text) {
  CsvTable table;
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  bool after_quote = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
        after_quote = true;
      }
      continue;
    }
    if (c == ',' || c == '\n') {
      record.push_back(field);
      field.clear();
      after_quote = false;
      if (c == '\n') {
        records.push_back(record);
        record.clear();
      }
    } else if (c == '"' && field.empty() && !after_quote) {
      quoted = true;
    } else if (c == '\r') {
      table.error = "CR in the text at byte " + std::to_string(i);
      return table;
    } else if (after_quote || c == '"') {
      table.error = "stray quote or text after a quoted field at byte " + std::to_string(i);
      return table;
    } else {
      field += c;
    }
  }
  if (quoted || !field.empty() || !record.empty()) {
    table.error = "the last record does not end in LF";
    return table;
  }
  if (records.empty()) {
    table.error = "no header";
    return table;
  }
  table.header = records.front();
  for (std::size_t r = 1; r < records.size(); ++r) {
    if (records[r].size() != table.header.size()) {
      table.error = "record " + std::to_string(r + 1) + " has " +
                    std::to_string(records[r].size()) + " fields, the header " +
                    std::to_string(table.header.size());
      return table;
    }
    table.rows.push_back(records[r]);
  }
  return table;
}

}  // namespace saotables::testing
