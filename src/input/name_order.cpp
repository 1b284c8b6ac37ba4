#include "input/name_order.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace saotables {

namespace {

constexpr std::uint64_t kLowBits = 0x7f7f7f7f7f7f7f7fU;

// The eight bytes at `at` as one number whose order is theirs, the bytes from the first NUL
// on counted as NUL (they belong to the next name, or to the padding).
std::uint64_t key_at(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  // The high bit of each byte that is NUL, and of no other.
  const std::uint64_t nul = ~(((word & kLowBits) + kLowBits) | word | kLowBits);
  if (nul == 0) return word;
  const int kept = std::countl_zero(nul) / 8 * 8;  // the bits of the bytes before the first NUL
  return word & ~(~std::uint64_t{0} >> kept);
}

// The length of the beginning that every name shares.
std::size_t shared_beginning(const char* base, std::span<const std::uint32_t> offsets) {
  const std::string_view first(base + offsets[0]);
  std::size_t shared = first.size();
  for (const std::uint32_t offset : offsets.subspan(1)) {
    const char* name = base + offset;
    std::size_t i = 0;
    while (i < shared && name[i] == first[i]) ++i;
    shared = i;
  }
  return shared;
}

}  // namespace

void sort_in_byte_order(std::string& names, std::span<std::uint32_t> offsets) {
  if (offsets.size() < 2) return;
  const std::size_t size = names.size();
  names.append(sizeof(std::uint64_t), '\0');  // eight bytes may be read from any name's end
  const char* base = names.data();
  const std::size_t shared = shared_beginning(base, offsets);
  std::sort(offsets.begin(), offsets.end(), [base, shared](std::uint32_t a, std::uint32_t b) {
    const std::uint64_t key_a = key_at(base + a + shared);
    const std::uint64_t key_b = key_at(base + b + shared);
    if (key_a != key_b) return key_a < key_b;
    // Agreeing in eight bytes, a name that ends there is the other one.
    if ((key_a & 0xff) == 0) return false;
    return std::strcmp(base + a + shared + 8, base + b + shared + 8) < 0;
  });
  names.resize(size);
}

}  // namespace saotables
