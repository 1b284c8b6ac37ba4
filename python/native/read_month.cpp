#include "read_month.hpp"

#include <zlib.h>

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace saotables::package {

static_assert(std::is_trivially_copyable_v<MonthStore>);

namespace {

// The store deflated twice: the first pass leaves the blanks of the soundings never filed as
// runs of like bytes, which the second folds again (a month of one sounding: 24 KB after the
// first, some 600 bytes after the second). The passes run as two streams one into the other,
// a block at a time, so that no store-sized buffer is ever taken.
constexpr std::size_t kPackBlock = 64 << 10;

struct Deflating {
  z_stream stream{};
  explicit Deflating(int level) {
    if (deflateInit(&stream, level) != Z_OK) throw std::bad_alloc();
  }
  ~Deflating() { deflateEnd(&stream); }
  Deflating(const Deflating&) = delete;
  Deflating& operator=(const Deflating&) = delete;
  // Deflates the bytes (with Z_FINISH: the end), handing each block out to `out`.
  template <typename Out>
  void pass(const Bytef* bytes, std::size_t size, int flush, Out&& out) {
    std::array<Bytef, kPackBlock> block;
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(size);
    do {
      stream.next_out = block.data();
      stream.avail_out = block.size();
      const int status = deflate(&stream, flush);
      if (status == Z_STREAM_ERROR) throw std::bad_alloc();
      out(block.data(), block.size() - stream.avail_out);
    } while (stream.avail_out == 0);  // else every byte is taken (with Z_FINISH: the end)
  }
};

}  // namespace

std::string pack_store(const MonthStore& store) {
  std::string packed;
  Deflating first(1);
  Deflating second(6);
  const auto kept = [&packed](const Bytef* bytes, std::size_t size) {
    packed.append(reinterpret_cast<const char*>(bytes), size);
  };
  const auto into_second = [&](const Bytef* bytes, std::size_t size) {
    second.pass(bytes, size, Z_NO_FLUSH, kept);
  };
  first.pass(reinterpret_cast<const Bytef*>(&store), sizeof(MonthStore), Z_FINISH, into_second);
  second.pass(nullptr, 0, Z_FINISH, kept);
  packed.shrink_to_fit();  // a string of its own size
  return packed;
}

std::unique_ptr<MonthStore> unpack_store(const std::string& packed) {
  const auto damaged = [] { return std::invalid_argument("a damaged month"); };
  z_stream outer{};
  z_stream inner{};
  if (inflateInit(&outer) != Z_OK) throw std::bad_alloc();
  if (inflateInit(&inner) != Z_OK) {
    inflateEnd(&outer);
    throw std::bad_alloc();
  }
  struct Ending {
    z_stream& outer;
    z_stream& inner;
    ~Ending() { inflateEnd(&outer), inflateEnd(&inner); }
  } ending{outer, inner};
  auto store = std::make_unique<MonthStore>();
  inner.next_out = reinterpret_cast<Bytef*>(store.get());
  inner.avail_out = sizeof(MonthStore);
  outer.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  outer.avail_in = static_cast<uInt>(packed.size());
  std::array<Bytef, kPackBlock> block;
  int inner_status = Z_OK;
  while (inner_status == Z_OK) {
    outer.next_out = block.data();
    outer.avail_out = block.size();
    const int outer_status = inflate(&outer, Z_NO_FLUSH);
    if (outer_status != Z_OK && outer_status != Z_STREAM_END) throw damaged();
    inner.next_in = block.data();
    inner.avail_in = static_cast<uInt>(block.size() - outer.avail_out);
    if (inner.avail_in > 0) {
      inner_status = inflate(&inner, Z_NO_FLUSH);
      if (inner_status != Z_OK && inner_status != Z_STREAM_END) throw damaged();
    } else if (outer_status == Z_STREAM_END) {
      throw damaged();  // cut short
    }
  }
  if (inner.avail_out != 0) throw damaged();
  return store;
}

void put_away(ReadMonth& month) {
  month.packed = pack_store(*month.in_hand.store);
  month.in_hand.store.reset();
  month.tables.reset();
}

// The month's store, unpacked into `room` where it is put away.
const MonthStore& store_of(const ReadMonth& month, std::unique_ptr<MonthStore>& room) {
  if (month.in_hand.store) return *month.in_hand.store;
  room = unpack_store(month.packed);
  return *room;
}

// The month's tables, computed into `room` from its store where it is put away.
const MonthTables& tables_of(const ReadMonth& month, std::unique_ptr<const MonthTables>& room) {
  if (month.tables) return *month.tables;
  std::unique_ptr<MonthStore> store;
  room = compute_month_tables(store_of(month, store));
  return *room;
}

void complete(ReadMonth& month, Tables tables) {
  const MonthInHand& in_hand = month.in_hand;
  if (tables == Tables::kept) month.tables = compute_month_tables(*in_hand.store);
  month.description = describe_month(*in_hand.store, in_hand.options, in_hand.position.latitude,
                                     in_hand.position.longitude);
  for (int day = 1; day <= kDays; ++day) month.lost_count[day] = in_hand.store->lost_count[day];
}

}  // namespace saotables::package
