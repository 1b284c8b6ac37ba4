// The fourteen pages of a tables file, cell by cell, as a reader of the printed pages finds
// them: header lines, the day lines, three empty lines and the seven statistics lines.
#pragma once

#include <string>
#include <vector>

namespace saotables::testing {

struct TablePages {
  std::vector<std::vector<std::string>> pages;  // each page's lines without CR LF

  static TablePages of(const std::string& bytes) {
    TablePages tables;
    std::size_t start = 0;
    while (start < bytes.size()) {
      const std::size_t end = bytes.find("\r\n", start);
      const std::string line = bytes.substr(start, end - start);
      if (!line.empty() && line[0] == '\f') tables.pages.emplace_back();
      if (!tables.pages.empty()) tables.pages.back().push_back(line);
      start = end == std::string::npos ? bytes.size() : end + 2;
    }
    return tables;
  }
  // Header lines above the day lines: the last page repeats its name line.
  static int header(int k) { return k == 14 ? 5 : 4; }
  int days(int k) const { return static_cast<int>(page(k).size()) - header(k) - 10; }
  const std::vector<std::string>& page(int k) const { return pages.at(static_cast<std::size_t>(k - 1)); }
  const std::string& line(int k, int number) const {
    return page(k).at(static_cast<std::size_t>(number - 1));
  }
  // The five characters of hour h (0..23) in a line.
  static std::string hour_cell(const std::string& line, int h) {
    return line.size() >= static_cast<std::size_t>(5 * h + 10) ? line.substr(5 * h + 5, 5) : "";
  }
  std::string day_cell(int k, int day, int h) const { return hour_cell(line(k, header(k) + day), h); }
  // Statistics line `row`: 0 Med, 1 NO, 2 UQ, 3 LQ, 4 QR, 5 UD, 6 LD.
  std::string statistic_cell(int k, int row, int h) const {
    return hour_cell(line(k, header(k) + days(k) + 4 + row), h);
  }
  // The name and the unit of header line 1: "...      foF2  in units of   0.1 MHz".
  std::string name(int k) const { return trimmed(line(k, 1).substr(41, 10)); }
  std::string unit_text(int k) const { return trimmed(line(k, 1).substr(64, 10)); }

  static std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
  }
};

}  // namespace saotables::testing
