// The byte order of a folder's names, against strcmp's, for names that share beginnings of
// every length, end inside or just after the eight bytes compared first, or hold bytes above
// 0x7f.
#include "input/name_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace saotables {
namespace {

// The names as sort_in_byte_order puts them, and as strcmp does.
std::vector<std::string> sorted(const std::vector<std::string>& listed) {
  std::string names;
  std::vector<std::uint32_t> offsets;
  for (const std::string& name : listed) {
    offsets.push_back(static_cast<std::uint32_t>(names.size()));
    names.append(name).push_back('\0');
  }
  const std::string before = names;
  sort_in_byte_order(names, offsets);
  EXPECT_EQ(names, before) << "the names themselves are left as they are";
  std::vector<std::string> result;
  for (const std::uint32_t offset : offsets) result.emplace_back(names.c_str() + offset);
  return result;
}

std::vector<std::string> by_strcmp(std::vector<std::string> names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;
  });
  return names;
}

TEST(NameOrder, IsTheOrderOfStrcmp) {
  const std::vector<std::vector<std::string>> cases{
      {"b.sao"},
      {"b.sao", "a.sao"},
      // A station's files: a long shared beginning, then the time.
      {"GN000_2005060001000.SAO", "GN000_2005060000500.SAO", "GN000_2005060000000.SAO",
       "GN000_2005059235500.SAO", "GN000_2005060000000.SAO.gz"},
      // Names that end where the shared part ends, inside the next eight bytes, just after.
      {"abc", "abcd", "abc12345678", "abc1234567", "abc123456", "abc12345679", "abc1234567/"},
      // Agreeing in the eight bytes after the shared part, differing later.
      {"x_12345678_b.xml", "x_12345678_a.xml", "x_12345678_ab.xml", "x_12345678.xml"},
      // Bytes above 0x7f sort after every ASCII byte, as unsigned bytes.
      {"\xc3\xa9t\xc3\xa9.sao", "zz.sao", "A.SAO", "a.sao", "\xff.sao", "\x7f.sao", "10.sao",
       "9.sao"},
      // Nothing shared.
      {"q", "b/", "a", "c.sao", "B"},
  };
  for (const std::vector<std::string>& names : cases) {
    EXPECT_EQ(sorted(names), by_strcmp(names)) << names.front();
  }
}

TEST(NameOrder, ManyNamesOfFewLettersAgreeWithStrcmp) {
  std::mt19937 random(27);
  const std::string letters = "a0_.\x80\xff";
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> names;
    const std::string shared(static_cast<std::size_t>(round % 7), 'S');
    for (int k = 0; k < 300; ++k) {
      std::string name = shared;
      const int length = static_cast<int>(random() % 14);
      for (int i = 0; i < length; ++i) name.push_back(letters[random() % letters.size()]);
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    ASSERT_EQ(sorted(names), by_strcmp(names)) << "round " << round;
  }
}

}  // namespace
}  // namespace saotables
