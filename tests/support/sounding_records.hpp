// Old-layout SAO records of one sounding each, written for tests: the time stamp, foF2,
// M(3000)F2 and its distance, and the flags of group 41.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "support/sao_text.hpp"

namespace saotables::testing {

struct Sounding {
  int yy = 5, doy = 32, hh = 12, mm = 0, ss = 0;
  double fof2 = 5.3;
  double m3000 = 2.95;
  double distance = 3000.0;
  int group4_count = 24;
  std::string flags = "10000000000000";  // group 41, one digit per characteristic
  int stamp_count = 11;
  std::string stamp{};                   // replaces the stamp digits when given
  std::string system{};                  // group 2, when given: "SYSTEM /CODE, NAME ..."
};

inline std::string old_record(const Sounding& s) {
  std::map<int, int> counts{{1, 4}, {3, s.stamp_count}, {4, s.group4_count}};
  if (!s.flags.empty()) counts[41] = static_cast<int>(s.flags.size());
  if (!s.system.empty()) counts[2] = 1;
  std::string text = index_lines(counts);
  text += "  0.000 60.000 40.500 15.200\r\n";
  if (!s.system.empty()) text += s.system + std::string(120 - s.system.size(), ' ') + "\r\n";
  if (s.stamp_count > 0) {
    text += s.stamp.empty() ? old_stamp_line(s.yy, s.doy, s.hh, s.mm, s.ss) : s.stamp + "\r\n";
  }
  std::vector<double> values(static_cast<std::size_t>(s.group4_count), 1.0);
  if (s.group4_count >= 1) values[0] = s.fof2;
  if (s.group4_count >= 3) values[2] = s.m3000;
  if (s.group4_count >= 4) values[3] = s.fof2 * s.m3000;
  if (s.group4_count >= 24) values[23] = s.distance;
  if (s.group4_count > 0) text += characteristics_lines(values);
  if (!s.flags.empty()) text += s.flags + "\r\n";
  return text;
}

inline std::string records(std::initializer_list<Sounding> soundings) {
  std::string text;
  for (const Sounding& s : soundings) text += old_record(s);
  return text;
}

}  // namespace saotables::testing
