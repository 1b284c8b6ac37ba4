// Builders of SAO record text for tests: index lines and fixed-column fields.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace saotables::testing {

// Right-justified integer in w columns.
inline std::string int_field(long value, int width) {
  char text[64];
  std::snprintf(text, sizeof text, "%*ld", width, value);
  return text;
}

// Right-justified real with d decimals in w columns.
inline std::string real_field(double value, int width, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

// The two index lines (40I3 each) for the given group counts, lines ending in `eol`.
inline std::string index_lines(const std::map<int, int>& counts, const std::string& eol = "\r\n") {
  std::string text;
  for (int group = 1; group <= 80; ++group) {
    const auto found = counts.find(group);
    text += int_field(found == counts.end() ? 0 : found->second, 3);
    if (group % 40 == 0) text += eol;
  }
  return text;
}

// Values laid out `per_line` to a line, each formatted by `field`.
template <typename Field>
std::string group_lines(int count, int per_line, Field field, const std::string& eol = "\r\n") {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += field(i);
    if (i % per_line == 0 || i == count) text += eol;
  }
  return text;
}

// Old-layout time stamp digits YYDDDHHMMSS as one 120Z1 line.
inline std::string old_stamp_line(int yy, int doy, int hh, int mm, int ss,
                                  const std::string& eol = "\r\n") {
  char text[32];
  std::snprintf(text, sizeof text, "%02d%03d%02d%02d%02d", yy, doy, hh, mm, ss);
  return std::string(text) + eol;
}

// Group 4 line(s) of 15F8.3 from the values given (element 1 first).
inline std::string characteristics_lines(const std::vector<double>& values,
                                         const std::string& eol = "\r\n") {
  return group_lines(static_cast<int>(values.size()), 15,
                     [&](int i) { return real_field(values[i - 1], 8, 3); }, eol);
}

}  // namespace saotables::testing
