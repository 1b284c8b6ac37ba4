// The table of small entries that a run keeps for each month it meets, checked against a
// std::map fed the same keys in several orders.
#include "core/sorted_table.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace saotables {
namespace {

struct Noted {
  std::uint32_t key = 0;
  std::uint32_t value = 0;
};

std::uint32_t key_of(const Noted& noted) { return noted.key; }

using Table = SortedTable<Noted, key_of>;

std::vector<std::uint32_t> keys_in_order(Table& table) {
  std::vector<std::uint32_t> keys;
  for (const Noted& noted : table.in_order()) keys.push_back(noted.key);
  return keys;
}

// Keys in time order, reversed, shuffled, with every one added twice, and in runs that go back
// now and then: each kept once with its first value, found, and visited in order, across
// merges of the tail.
TEST(SortedTable, KeepsEveryKeyOnceInOrderWhateverTheOrderTheyCome) {
  constexpr std::uint32_t kKeys = 3 * Table::kTail + 17;
  std::vector<std::uint32_t> forward;
  for (std::uint32_t k = 0; k < kKeys; ++k) forward.push_back(k * 3 + 1);
  std::vector<std::uint32_t> backward(forward.rbegin(), forward.rend());
  std::vector<std::uint32_t> shuffled = forward;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  std::vector<std::uint32_t> twice;
  for (const std::uint32_t k : shuffled) twice.insert(twice.end(), {k, k});
  std::vector<std::uint32_t> going_back;  // 0, 1, 2, ... with every tenth key 50 earlier
  for (std::uint32_t k = 0; k < kKeys; ++k) {
    going_back.push_back(k % 10 == 9 && k >= 50 ? forward[k - 50] : forward[k]);
  }
  const std::map<std::string, std::vector<std::uint32_t>> orders{
      {"in time order", forward}, {"reversed", backward}, {"shuffled", shuffled},
      {"each twice", twice}, {"going back now and then", going_back}};
  for (const auto& [what, keys] : orders) {
    Table table;
    std::map<std::uint32_t, std::uint32_t> model;
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
      const auto [noted, added] = table.add({keys[i], i});
      const bool new_in_model = model.try_emplace(keys[i], i).second;
      EXPECT_EQ(added, new_in_model) << what << " key " << keys[i];
      ASSERT_NE(noted, nullptr);
      EXPECT_EQ(noted->value, model.at(keys[i])) << what;
    }
    EXPECT_EQ(table.size(), model.size()) << what;
    for (std::uint32_t k = 0; k <= forward.back() + 1; ++k) {
      const Noted* found = table.find(k);
      ASSERT_EQ(found != nullptr, model.contains(k)) << what << " key " << k;
      if (found != nullptr) {
        EXPECT_EQ(found->value, model.at(k)) << what;
      }
    }
    std::vector<std::uint32_t> expected;
    for (const auto& [key, value] : model) expected.push_back(key);
    EXPECT_EQ(keys_in_order(table), expected) << what;
  }
}

// An entry removed is gone, whether it waits in the tail or was merged in; the others stay.
TEST(SortedTable, RemovesAnEntryWhereverItIs) {
  Table table;
  for (std::uint32_t k = 10; k < 20; ++k) table.add({k, k});
  table.add({5, 5});  // comes before the others: waits in the tail
  table.remove(5);
  table.remove(12);
  table.remove(99);  // never added
  EXPECT_EQ(table.find(5), nullptr);
  EXPECT_EQ(table.find(12), nullptr);
  EXPECT_EQ(keys_in_order(table),
            (std::vector<std::uint32_t>{10, 11, 13, 14, 15, 16, 17, 18, 19}));
  table.add({12, 0});
  table.add({5, 0});
  EXPECT_EQ(keys_in_order(table),
            (std::vector<std::uint32_t>{5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

}  // namespace
}  // namespace saotables
