#include "month/month_store_packing.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace saotables {

static_assert(std::is_trivially_copyable_v<MonthStore>);

namespace {

// The store is read as 8-byte words. Its packing, before it is deflated, is a series of
// groups: a count L of words (at least one) and those L words, then a count R of words that
// repeat the last of them. Counts are 4 bytes, little-endian. A run shorter than kRunWords
// stays among the words, where it costs less than a group of its own.
using Word = std::uint64_t;
static_assert(sizeof(MonthStore) % sizeof(Word) == 0);
constexpr std::size_t kWords = sizeof(MonthStore) / sizeof(Word);
constexpr std::size_t kRunWords = 4;
constexpr std::size_t kBlock = 64 << 10;
// At most this many words in one group, so that a group's words fit a block.
constexpr std::size_t kGroupWords = kBlock / sizeof(Word) - 2;
// Deflate's level: the groups of a month of few soundings are a few kilobytes, which any
// level folds to some hundred bytes; a full month's are most of the store, which level 1
// deflates several times faster than the default, to a packing some tenths larger.
constexpr int kLevel = 1;

Word word_at(const unsigned char* bytes, std::size_t index) {
  Word word;
  std::memcpy(&word, bytes + index * sizeof(Word), sizeof(Word));
  return word;
}

// The groups, deflated a block at a time into the packing.
struct Packing {
  std::string packed;
  z_stream stream{};
  std::array<unsigned char, kBlock> groups;
  std::size_t held = 0;  // bytes of groups not yet deflated
  std::array<unsigned char, kBlock> out;

  Packing() {
    if (deflateInit(&stream, kLevel) != Z_OK) throw std::bad_alloc();
  }
  ~Packing() { deflateEnd(&stream); }
  Packing(const Packing&) = delete;
  Packing& operator=(const Packing&) = delete;

  void deflate_held(int flush) {
    stream.next_in = groups.data();
    stream.avail_in = static_cast<uInt>(held);
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      if (deflate(&stream, flush) == Z_STREAM_ERROR) throw std::bad_alloc();
      packed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);  // else every byte is taken (with Z_FINISH: the end)
    held = 0;
  }
  void put(const void* bytes, std::size_t size) {
    if (held + size > groups.size()) deflate_held(Z_NO_FLUSH);
    std::memcpy(groups.data() + held, bytes, size);
    held += size;
  }
  void put_count(std::size_t count) {
    const auto value = static_cast<std::uint32_t>(count);
    const unsigned char bytes[4] = {static_cast<unsigned char>(value),
                                    static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 24)};
    put(bytes, sizeof bytes);
  }
  // The `count` words from `first`, then `repeats` more of the last.
  void group(const unsigned char* first, std::size_t count, std::size_t repeats) {
    for (; count > kGroupWords; count -= kGroupWords, first += kGroupWords * sizeof(Word)) {
      put_count(kGroupWords);
      put(first, kGroupWords * sizeof(Word));
      put_count(0);
    }
    put_count(count);
    put(first, count * sizeof(Word));
    put_count(repeats);
  }
};

// The inflated groups, taken a few bytes at a time.
struct Unpacking {
  z_stream stream{};
  std::array<unsigned char, kBlock> block;
  std::size_t taken = 0;
  std::size_t held = 0;
  bool ended = false;

  explicit Unpacking(std::string_view packed) {
    if (packed.size() > std::numeric_limits<uInt>::max()) throw damaged();  // none is so long
    if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
  }
  ~Unpacking() { inflateEnd(&stream); }
  Unpacking(const Unpacking&) = delete;
  Unpacking& operator=(const Unpacking&) = delete;

  static std::invalid_argument damaged() { return std::invalid_argument("a damaged month"); }
  // Inflates the next block; false at the end of the packing.
  bool refill() {
    if (ended) return false;
    stream.next_out = block.data();
    stream.avail_out = static_cast<uInt>(block.size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      ended = true;
      if (stream.avail_in != 0) throw damaged();  // bytes after the end
    } else if (status != Z_OK) {
      throw damaged();  // damaged, or cut short (no progress)
    }
    taken = 0;
    held = block.size() - stream.avail_out;
    return held > 0 || !ended;
  }
  void take(unsigned char* into, std::size_t size) {
    while (size > 0) {
      if (taken == held && !refill()) throw damaged();  // cut short
      const std::size_t part = std::min(size, held - taken);
      std::memcpy(into, block.data() + taken, part);
      into += part, taken += part, size -= part;
    }
  }
  std::size_t take_count() {
    unsigned char bytes[4];
    take(bytes, sizeof bytes);
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::size_t>(bytes[3]) << 24;
  }
  // Whether nothing follows what was taken.
  bool at_end() {
    while (taken == held) {
      if (!refill()) return true;
    }
    return false;
  }
};

}  // namespace

std::string pack_store(const MonthStore& store) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&store);
  const auto held = std::make_unique<Packing>();  // its blocks off the stack
  Packing& packing = *held;
  std::size_t at = 0;
  while (at < kWords) {
    // Words up to the first run of kRunWords that repeat the one before them.
    const std::size_t first = at++;
    std::size_t same = 0;  // of the words before `at`, those that repeat the one before them
    for (; at < kWords && same < kRunWords; ++at) {
      same = word_at(bytes, at) == word_at(bytes, at - 1) ? same + 1 : 0;
    }
    const Word last = word_at(bytes, at - same - 1);
    std::size_t repeats = same;
    for (; at < kWords && word_at(bytes, at) == last; ++at) ++repeats;
    packing.group(bytes + first * sizeof(Word), at - repeats - first, repeats);
  }
  packing.deflate_held(Z_FINISH);
  packing.packed.shrink_to_fit();  // a string of its own size
  return std::move(packing.packed);
}

std::unique_ptr<MonthStore> unpack_store(std::string_view packed) {
  auto store = std::make_unique<MonthStore>();
  auto* bytes = reinterpret_cast<unsigned char*>(store.get());
  const auto held = std::make_unique<Unpacking>(packed);  // its block off the stack
  Unpacking& unpacking = *held;
  std::size_t at = 0;
  while (at < kWords) {
    const std::size_t count = unpacking.take_count();
    if (count == 0 || count > kWords - at) throw Unpacking::damaged();
    unpacking.take(bytes + at * sizeof(Word), count * sizeof(Word));
    at += count;
    const std::size_t repeats = unpacking.take_count();
    if (repeats > kWords - at) throw Unpacking::damaged();
    const Word last = word_at(bytes, at - 1);
    for (const std::size_t end = at + repeats; at < end; ++at) {
      std::memcpy(bytes + at * sizeof(Word), &last, sizeof(Word));
    }
  }
  if (!unpacking.at_end()) throw Unpacking::damaged();
  return store;
}

}  // namespace saotables
