#include "month/month_shelf.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>

#include "core/run_error.hpp"
#include "core/system_errors.hpp"
#include "core/temporary_file.hpp"

namespace saotables {

namespace {


// What a month put aside holds besides its soundings.
struct AsideHead {
  std::int16_t days_in_month = 0;
  std::int16_t run_month = 0;
  std::int16_t run_year = 0;
  std::int64_t mixed_month_count = 0;
  std::int64_t unusable_stamp_count = 0;
  std::int64_t past_last_day_count = 0;
  std::int64_t repeated_count = 0;
  bool record_values_kept = false;
  float latitude = 0;
  float longitude = 0;
  // These counts also tell take_back how many AsideSounding records follow for each day.
  std::array<std::int16_t, kDays + 1> sounding_count{};
  std::array<std::int32_t, kDays + 1> lost_count{};
};

// One sounding as it is put aside.
struct AsideSounding {
  std::int32_t time = 0;
  std::array<std::int16_t, kCharacteristics> values{};
  std::array<char, kCharacteristics> letters{};
  std::array<float, kCharacteristics> record_values{};
};

// The report names the folder, so that a full or missing $TMPDIR is seen for what it is.
[[noreturn]] void fail(int number, std::string_view operation, std::string_view what = "") {
  const std::string name = "months put aside in " + temporary_folder();
  RunError error = make_error(number, operation, name, name);
  error.message += what;
  throw error;
}

// The room a month of one sounding an hour takes put aside, tried when the file is made.
constexpr off_t kRoomTried = off_t{64} << 10;

// A file of no name in the temporary folder, gone when closed.
int make_aside_file() {
  const int fd = open_unnamed_temporary(".saotables-months-");
  if (fd < 0 && errno == ENOTDIR) fail(open_error_number(errno), "OPEN", ": not a folder");
  if (fd < 0) fail(open_error_number(errno), "OPEN");
  return fd;
}

// Whether the folder takes the room of a month: a full one says so now.
void try_room(int fd) {
  const int result = ::posix_fallocate(fd, 0, kRoomTried);
  if (result == ENOSPC || result == EDQUOT || result == EFBIG) {
    ::close(fd);
    fail(write_error_number(result), "WRITE");
  }
  (void)::ftruncate(fd, 0);
}

void write_at(int fd, std::span<const char> bytes, std::uint64_t offset) {
  const int error = write_all_at(fd, bytes, offset);
  if (error != 0) fail(write_error_number(error), "WRITE");
}

void read_at(int fd, std::span<char> bytes, std::uint64_t offset) {
  if (!read_all_at(fd, bytes, offset)) fail(kErrorNotOpenForReading, "READ");
}

std::vector<char> compact_form(const ShelfMonth& month) {
  const MonthStore& store = *month.store;
  AsideHead head;
  head.days_in_month = store.days_in_month;
  head.run_month = store.run_month;
  head.run_year = store.run_year;
  head.mixed_month_count = store.mixed_month_count;
  head.unusable_stamp_count = store.unusable_stamp_count;
  head.past_last_day_count = store.past_last_day_count;
  head.repeated_count = store.repeated_count;
  head.record_values_kept = store.record_values_kept;
  head.latitude = month.latitude;
  head.longitude = month.longitude;
  head.sounding_count = store.sounding_count;
  head.lost_count = store.lost_count;
  std::size_t soundings = 0;
  for (int day = 1; day <= kDays; ++day) soundings += static_cast<std::size_t>(store.sounding_count[day]);
  std::vector<char> bytes(sizeof head + soundings * sizeof(AsideSounding));
  std::memcpy(bytes.data(), &head, sizeof head);
  char* at = bytes.data() + sizeof head;
  for (int day = 1; day <= kDays; ++day) {
    for (int n = 1; n <= store.sounding_count[day]; ++n) {
      AsideSounding sounding;
      sounding.time = store.sounding_time[day][n];
      for (int k = 1; k <= kCharacteristics; ++k) {
        sounding.values[k - 1] = store.values[k][day][n];
        sounding.letters[k - 1] = store.letters[k][day][n];
        if (store.record_values_kept) sounding.record_values[k - 1] = store.record_values[day][n][k];
      }
      std::memcpy(at, &sounding, sizeof sounding);
      at += sizeof sounding;
    }
  }
  return bytes;
}

void take_back(const MonthShelf& shelf, const MonthShelf::Aside& aside, ShelfMonth& month) {
  std::vector<char> bytes(aside.size);
  read_at(shelf.file, bytes, aside.offset);
  AsideHead head;
  std::memcpy(&head, bytes.data(), sizeof head);
  MonthStore& store = *month.store;
  initialise(store);
  store.days_in_month = head.days_in_month;
  store.run_month = head.run_month;
  store.run_year = head.run_year;
  store.mixed_month_count = head.mixed_month_count;
  store.unusable_stamp_count = head.unusable_stamp_count;
  store.past_last_day_count = head.past_last_day_count;
  store.repeated_count = head.repeated_count;
  store.record_values_kept = head.record_values_kept;
  store.sounding_count = head.sounding_count;
  store.lost_count = head.lost_count;
  month.latitude = head.latitude;
  month.longitude = head.longitude;
  const char* at = bytes.data() + sizeof head;
  for (int day = 1; day <= kDays; ++day) {
    for (int n = 1; n <= store.sounding_count[day]; ++n) {
      AsideSounding sounding;
      std::memcpy(&sounding, at, sizeof sounding);
      at += sizeof sounding;
      store.sounding_time[day][n] = sounding.time;
      for (int k = 1; k <= kCharacteristics; ++k) {
        store.values[k][day][n] = sounding.values[k - 1];
        store.letters[k][day][n] = sounding.letters[k - 1];
        if (store.record_values_kept) store.record_values[day][n][k] = sounding.record_values[k - 1];
      }
    }
  }
  store.filed_times_made = false;  // made where a sounding is filed into the month
}

// The open month of `station`, or none.
template <typename Months>
auto* find_month(Months& months, YearMonth month, const StationCode& station) {
  decltype(&months.front()) found = nullptr;
  for (auto& held : months) {
    if (held.month == month && held.station == station) found = &held;
  }
  return found;
}

const MonthShelf::Aside* find_month(const SortedTable<MonthShelf::Aside, aside_key>& aside,
                                    YearMonth month, const StationCode& station) {
  return aside.find({month, station});
}

MonthShelf::Aside* find_month(SortedTable<MonthShelf::Aside, aside_key>& aside, YearMonth month,
                              const StationCode& station) {
  return aside.find({month, station});
}

// Whether the month put aside changed since it was last handed on, kept in the short list of
// those that did.
void set_changed(MonthShelf& shelf, MonthShelf::Aside& aside, bool changed) {
  if (aside.changed == changed) return;
  aside.changed = changed;
  const ShelfKey key = aside_key(aside);
  if (changed) {
    shelf.changed_aside.push_back(key);
  } else {
    std::erase(shelf.changed_aside, key);
  }
}

using MonthKey = ShelfKey;

// Gives the room back, joined with the free room it touches; room at the end of the file
// shortens it.
void free_room(MonthShelf& shelf, std::uint64_t offset, std::uint64_t size) {
  std::vector<MonthShelf::FreeRoom>& rooms = shelf.free_room;
  auto after = std::find_if(rooms.begin(), rooms.end(),
                            [offset](const MonthShelf::FreeRoom& r) { return r.offset > offset; });
  if (after != rooms.end() && offset + size == after->offset) {
    size += after->size;
    after = rooms.erase(after);
  }
  if (after != rooms.begin() && std::prev(after)->offset + std::prev(after)->size == offset) {
    const auto before = std::prev(after);
    offset = before->offset;
    size += before->size;
    after = rooms.erase(before);
  }
  if (offset + size == shelf.file_end) {
    shelf.file_end = offset;
    (void)::ftruncate(shelf.file, static_cast<off_t>(offset));  // best effort: the disk's room
    return;
  }
  rooms.insert(after, {offset, size});
}

// Where `size` bytes go: the first free room that holds them, else the end of the file.
std::uint64_t take_room(MonthShelf& shelf, std::uint64_t size) {
  for (auto room = shelf.free_room.begin(); room != shelf.free_room.end(); ++room) {
    if (room->size < size) continue;
    const std::uint64_t offset = room->offset;
    room->offset += size;
    room->size -= size;
    if (room->size == 0) shelf.free_room.erase(room);
    return offset;
  }
  const std::uint64_t offset = shelf.file_end;
  shelf.file_end += size;
  return offset;
}

// Moves `size` bytes of the file from `from` down to `to` (below it), a block at a time.
void move_down(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t size) {
  constexpr std::uint64_t kBlock = std::uint64_t{1} << 20;
  std::vector<char> block(static_cast<std::size_t>(std::min(size, kBlock)));
  for (std::uint64_t done = 0; done < size;) {
    const std::span<char> part(block.data(),
                               static_cast<std::size_t>(std::min(size - done, kBlock)));
    read_at(fd, part, from + done);
    write_at(fd, part, to + done);
    done += part.size();
  }
}

// The months put aside moved down in the order of the file, each into a room of its own
// size, and the free room gone from the file.
void make_compact(MonthShelf& shelf) {
  std::vector<MonthShelf::Aside*> in_order;
  for (MonthShelf::Aside& aside : shelf.aside.in_order()) in_order.push_back(&aside);
  std::sort(in_order.begin(), in_order.end(),
            [](const MonthShelf::Aside* a, const MonthShelf::Aside* b) {
              return a->offset < b->offset;
            });
  std::uint64_t end = 0;
  for (MonthShelf::Aside* aside : in_order) {
    if (aside->offset != end) move_down(shelf.file, aside->offset, end, aside->size);
    aside->offset = end;
    aside->room = aside->size;
    end += aside->size;
  }
  shelf.free_room.clear();
  shelf.file_end = end;
  (void)::ftruncate(shelf.file, static_cast<off_t>(end));  // best effort: the disk's room
}

void put_aside(MonthShelf& shelf, const ShelfMonth& month) {
  if (shelf.file < 0) shelf.file = make_aside_file();
  const std::vector<char> bytes = compact_form(month);
  MonthShelf::Aside* aside = find_month(shelf.aside, month.month, month.station);
  if (aside == nullptr) {
    MonthShelf::Aside made;
    made.order = shelf.asides++;
    made.month = month.month;
    made.station = month.station;
    aside = shelf.aside.add(made).first;
  } else {
    shelf.held -= aside->size;
    if (bytes.size() > aside->room) {
      free_room(shelf, aside->offset, aside->room);
      aside->room = 0;
    }
  }
  if (aside->room == 0) {
    aside->offset = take_room(shelf, bytes.size());
    aside->room = static_cast<std::uint32_t>(bytes.size());
  }
  write_at(shelf.file, bytes, aside->offset);
  aside->size = static_cast<std::uint32_t>(bytes.size());
  set_changed(shelf, *aside, month.changed);
  shelf.held += aside->size;
  if (shelf.file_end > 2 * shelf.held) make_compact(shelf);
}

void hand_on(ShelfMonth& month, const MonthLeaving& leaving) {
  if (!month.changed) return;
  leaving(month);
  // Cleared after the callback, so that a month whose callback throws still counts as changed. A
  // month changed again later is handed on once more.
  month.changed = false;
}

// A store for a month about to open: where the open ones are at their limit, the store of the
// one used longest ago, which is put aside as it is (whether it changed goes with it); else a
// new one.
std::unique_ptr<MonthStore> room_for_a_month(MonthShelf& shelf) {
  if (shelf.open.size() < std::max<std::size_t>(shelf.open_limit, 1)) {
    return std::make_unique_for_overwrite<MonthStore>();
  }
  const auto oldest = std::min_element(
      shelf.open.begin(), shelf.open.end(),
      [](const ShelfMonth& a, const ShelfMonth& b) { return a.last_use < b.last_use; });
  put_aside(shelf, *oldest);
  std::unique_ptr<MonthStore> store = std::move(oldest->store);
  shelf.open.erase(oldest);
  return store;
}

// Hands on a month put aside that changed since it was last handed on, taken back into
// `store` (whose contents it replaces; the store stays the caller's).
void hand_on_aside(MonthShelf& shelf, MonthShelf::Aside& aside, const MonthLeaving& leaving,
                   std::unique_ptr<MonthStore>& store) {
  ShelfMonth month;
  month.month = aside.month;
  month.station = aside.station;
  month.store = std::move(store);
  take_back(shelf, aside, month);
  month.changed = true;
  hand_on(month, leaving);
  set_changed(shelf, aside, false);
  store = std::move(month.store);
}

// Before `month` of `station` opens: the station's months before the month before it, open or
// put aside, are left behind by the reading, and handed on when they changed. Those put aside
// are taken back into `store` one at a time.
void hand_on_months_left(MonthShelf& shelf, YearMonth month, const StationCode& station,
                         const MonthLeaving& leaving, std::unique_ptr<MonthStore>& store) {
  const YearMonth before = previous_month(month);
  for (ShelfMonth& open : shelf.open) {
    if (open.station == station && open.month < before) hand_on(open, leaving);
  }
  std::vector<MonthShelf::Aside*> left;  // in the order they were first put aside
  for (const ShelfKey& key : shelf.changed_aside) {
    if (key.station != station || !(key.month < before)) continue;
    if (find_month(shelf.open, key.month, key.station) != nullptr) continue;
    left.push_back(find_month(shelf.aside, key.month, key.station));
  }
  std::sort(left.begin(), left.end(), [](const MonthShelf::Aside* a, const MonthShelf::Aside* b) {
    return a->order < b->order;
  });
  for (MonthShelf::Aside* aside : left) hand_on_aside(shelf, *aside, leaving, store);
}

}  // namespace

MonthShelf::~MonthShelf() {
  if (file >= 0) ::close(file);
}

void open_aside_file(MonthShelf& shelf) {
  if (shelf.file >= 0) return;
  const int fd = make_aside_file();
  try_room(fd);
  shelf.file = fd;
}

ShelfMonth& shelf_month(MonthShelf& shelf, YearMonth month, const MonthLeaving& leaving,
                        const StationCode& station) {
  ++shelf.uses;
  if (ShelfMonth* open = find_month(shelf.open, month, station)) {
    open->last_use = shelf.uses;
    return *open;
  }
  std::unique_ptr<MonthStore> store = room_for_a_month(shelf);
  hand_on_months_left(shelf, month, station, leaving, store);
  ShelfMonth& taken = shelf.open.emplace_back();
  taken.month = month;
  taken.station = station;
  taken.store = std::move(store);
  taken.last_use = shelf.uses;
  if (const MonthShelf::Aside* aside = find_month(shelf.aside, month, station)) {
    take_back(shelf, *aside, taken);
    taken.changed = aside->changed;
  } else {
    initialise(*taken.store);
    taken.store->record_values_kept = shelf.record_values_kept;
    taken.store->run_month = month.month;
    taken.store->run_year = month.year;
  }
  return taken;
}

std::unique_ptr<ShelfMonth> copy_of_month(const MonthShelf& shelf, YearMonth month,
                                          const StationCode& station) {
  auto copy = std::make_unique<ShelfMonth>();
  copy->month = month;
  copy->station = station;
  if (const ShelfMonth* open = find_month(shelf.open, month, station)) {
    copy->store = copy_of_store(*open->store);
    copy->latitude = open->latitude;
    copy->longitude = open->longitude;
  } else if (const MonthShelf::Aside* aside = find_month(shelf.aside, month, station)) {
    copy->store = std::make_unique_for_overwrite<MonthStore>();
    take_back(shelf, *aside, *copy);
  } else {
    return nullptr;
  }
  return copy;
}

void drop_month(MonthShelf& shelf, YearMonth month, const StationCode& station) {
  std::erase_if(shelf.open, [&](const ShelfMonth& m) {
    return m.month == month && m.station == station;
  });
  if (MonthShelf::Aside* aside = find_month(shelf.aside, month, station)) {
    free_room(shelf, aside->offset, aside->room);
    shelf.held -= aside->size;
    set_changed(shelf, *aside, false);
    shelf.aside.remove({month, station});
  }
}

void hand_on_changed_months(MonthShelf& shelf, const MonthLeaving& leaving) {
  std::sort(shelf.open.begin(), shelf.open.end(), [](const ShelfMonth& a, const ShelfMonth& b) {
    return MonthKey{a.month, a.station} < MonthKey{b.month, b.station};
  });
  for (ShelfMonth& month : shelf.open) hand_on(month, leaving);
  // By key, as putting a month aside may move those put aside before.
  std::vector<MonthKey> changed;
  for (const MonthKey& key : shelf.changed_aside) {
    if (find_month(shelf.open, key.month, key.station) == nullptr) changed.push_back(key);
  }
  if (changed.empty()) return;
  std::sort(changed.begin(), changed.end());
  // The store they are taken back into is an open month's, handed on now and put aside.
  std::unique_ptr<MonthStore> store;
  if (shelf.open.empty()) {
    store = std::make_unique_for_overwrite<MonthStore>();
  } else {
    put_aside(shelf, shelf.open.back());
    store = std::move(shelf.open.back().store);
    shelf.open.pop_back();
  }
  for (const MonthKey& key : changed) {
    hand_on_aside(shelf, *find_month(shelf.aside, key.month, key.station), leaving, store);
  }
}

void visit_every_month(MonthShelf& shelf, const MonthLeaving& visit) {
  // The open months, in the order of their keys, each taken among those put aside in turn.
  std::vector<MonthKey> open;
  for (const ShelfMonth& month : shelf.open) open.push_back({month.month, month.station});
  std::sort(open.begin(), open.end());
  std::size_t next_open = 0;
  const auto visit_open_before = [&](const MonthKey* key) {
    for (; next_open < open.size() && (key == nullptr || open[next_open] <= *key); ++next_open) {
      visit(*find_month(shelf.open, open[next_open].month, open[next_open].station));
    }
  };
  ShelfMonth taken;
  for (const MonthShelf::Aside& aside : shelf.aside.in_order()) {
    const MonthKey key = aside_key(aside);
    const bool is_open = std::binary_search(open.begin(), open.end(), key);
    visit_open_before(&key);
    if (is_open) continue;
    if (!taken.store) taken.store = std::make_unique_for_overwrite<MonthStore>();
    taken.month = key.month;
    taken.station = key.station;
    take_back(shelf, aside, taken);
    visit(taken);
  }
  visit_open_before(nullptr);
}

}  // namespace saotables
