// A store packed and unpacked is the same store in every byte, whatever it holds; a month of
// few soundings packs into some hundred bytes; a damaged packing is refused, never read.
#include "month/month_store_packing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace saotables {
namespace {

std::unique_ptr<MonthStore> initialised_store() {
  auto store = std::make_unique<MonthStore>();
  initialise(*store);
  store->days_in_month = 31;
  store->run_month = 1;
  store->run_year = 2005;
  return store;
}

// Files `count` soundings on `day`, with values that change from one to the next.
void file_soundings(MonthStore& store, int day, int count) {
  store.sounding_count[day] = static_cast<std::int16_t>(count);
  for (int n = 1; n <= count; ++n) {
    store.sounding_time[day][n] = (n - 1) / 60 * 10000 + (n - 1) % 60 * 100;
    for (int k = 1; k <= kCharacteristics; ++k) {
      store.values[k][day][n] = static_cast<std::int16_t>((day * 37 + n * 11 + k * 5) % 900);
      store.letters[k][day][n] = n % 7 == 0 ? '/' : ' ';
      store.record_values[day][n][k] = static_cast<float>(n) / 7.0f + static_cast<float>(k);
    }
  }
}

// Bytes of words drawn at random, each either new or the one before it again, in runs of
// every length from one on: the groups and their edges wherever they may fall.
void fill_with_runs(MonthStore& store, unsigned seed) {
  auto* bytes = reinterpret_cast<unsigned char*>(&store);
  std::mt19937_64 random(seed);
  std::uint64_t word = random();
  for (std::size_t at = 0; at + 8 <= sizeof(MonthStore); at += 8) {
    if (random() % 3 == 0) word = random() % 4 == 0 ? random() : random() % 5;
    std::memcpy(bytes + at, &word, 8);
  }
}

struct Shape {
  const char* name;
  std::function<void(MonthStore&)> make;
};

TEST(MonthStorePackingTest, UnpackingGivesTheSameStoreInEveryByte) {
  const std::vector<Shape> shapes = {
      {"empty", [](MonthStore&) {}},
      {"one sounding", [](MonthStore& s) { file_soundings(s, 15, 1); }},
      {"a day full, its neighbours one each",
       [](MonthStore& s) {
         file_soundings(s, 1, 1);
         file_soundings(s, 2, kSoundingsPerDay);
         file_soundings(s, 3, 1);
       }},
      {"every day full, record values kept",
       [](MonthStore& s) {
         s.record_values_kept = true;
         for (int day = 1; day <= kDays; ++day) file_soundings(s, day, kSoundingsPerDay);
       }},
      {"counts past a day's room", [](MonthStore& s) {
         s.lost_count[31] = 1234567;
         s.repeated_count = -1;
       }},
      {"all zero", [](MonthStore& s) {
         auto* bytes = reinterpret_cast<unsigned char*>(&s);
         std::fill(bytes, bytes + sizeof s, 0);
       }},
      {"words at random, in runs", [](MonthStore& s) { fill_with_runs(s, 1); }},
      {"words at random, in other runs", [](MonthStore& s) { fill_with_runs(s, 2); }},
      {"bytes at random", [](MonthStore& s) {
         std::mt19937 random(3);
         auto* bytes = reinterpret_cast<unsigned char*>(&s);
         for (std::size_t at = 0; at < sizeof s; ++at) bytes[at] = static_cast<unsigned char>(random());
       }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    auto store = initialised_store();
    shape.make(*store);
    const std::string packed = pack_store(*store);
    const auto unpacked = unpack_store(packed);
    EXPECT_EQ(std::memcmp(unpacked.get(), store.get(), sizeof(MonthStore)), 0);
    EXPECT_EQ(pack_store(*unpacked), packed);
  }
}

TEST(MonthStorePackingTest, AMonthOfFewSoundingsPacksSmall) {
  auto empty = initialised_store();
  EXPECT_LT(pack_store(*empty).size(), 400u);
  auto one = initialised_store();
  file_soundings(*one, 15, 1);
  EXPECT_LT(pack_store(*one).size(), 800u);
  auto full = initialised_store();
  for (int day = 1; day <= kDays; ++day) file_soundings(*full, day, kSoundingsPerDay);
  EXPECT_LT(pack_store(*full).size(), sizeof(MonthStore) / 4);
}

TEST(MonthStorePackingTest, ADamagedPackingIsRefused) {
  auto store = initialised_store();
  file_soundings(*store, 15, 3);
  const std::string packed = pack_store(*store);
  for (std::size_t size = 0; size < packed.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_THROW(unpack_store(packed.substr(0, size)), std::invalid_argument);
  }
  EXPECT_THROW(unpack_store(packed + '\0'), std::invalid_argument);
  EXPECT_THROW(unpack_store(packed + packed), std::invalid_argument);
  // A changed byte is refused, or else (a bit deflate never reads) gives the same store.
  for (std::size_t at = 0; at < packed.size(); ++at) {
    SCOPED_TRACE(at);
    std::string damaged = packed;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    try {
      const auto unpacked = unpack_store(damaged);
      EXPECT_EQ(std::memcmp(unpacked.get(), store.get(), sizeof(MonthStore)), 0);
    } catch (const std::invalid_argument&) {
    }
  }
}

}  // namespace
}  // namespace saotables
