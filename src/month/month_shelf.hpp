// The months of a run over an archive while their soundings are filed: a few month stores
// open at once (each about 5 MB), the others put aside in a temporary file in a compact form
// (their soundings only, about 104 bytes each) and taken back when a sounding of theirs comes
// again; where the open ones are at their limit, the one used longest ago is put aside. A month
// is handed on (to be written) once the reading has left it behind: when a month of its station
// two or more after it is opened, and at the end; each time only when it has changed since, open
// or put aside. Leaving the open ones is not leaving the reading: stations whose files take
// turns within a day folder keep their months, put aside and taken back, and each month is
// handed on once. For an archive read in time order every month is handed on once, a month
// after the reading left it (its last day's soundings from 23:55 on count for the next
// month's first day). The memory is that of `open_limit` stores, whatever the number of
// stations and months; the temporary file holds the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/month_store.hpp"
#include "core/sorted_table.hpp"
#include "core/station_code.hpp"
#include "core/year_month.hpp"

namespace saotables {

// A month as the shelf holds it: besides the month in hand's store and position, its station,
// whether it changed and when it was last used; the names on its pages are given when it is
// handed on (core/month_in_hand.hpp).
struct ShelfMonth {
  YearMonth month;
  StationCode station;  // the month is this station's alone
  std::unique_ptr<MonthStore> store;
  // The station's position as the last record that counted for the month gave it (0 before).
  float latitude = 0;
  float longitude = 0;
  bool changed = false;  // filed into since it was last handed on (or since it was made)
  std::uint64_t last_use = 0;
};

// A station's month, as the shelf finds it.
struct ShelfKey {
  YearMonth month;
  StationCode station;
  friend constexpr auto operator<=>(const ShelfKey&, const ShelfKey&) = default;
};

// A month put aside: where its bytes are in the file (a month takes 4.6 MB at most), 32 bytes.
struct AsideMonth {
  std::uint64_t offset = 0;  // where its bytes begin in the file
  std::uint32_t size = 0;
  std::uint32_t room = 0;    // the bytes it may take there (size at most)
  std::uint32_t order = 0;   // the months put aside before it was first
  YearMonth month;
  StationCode station;
  bool changed = false;      // filed into since it was last handed on, when it was put aside
};

inline ShelfKey aside_key(const AsideMonth& aside) { return {aside.month, aside.station}; }

struct MonthShelf {
  std::size_t open_limit = 3;
  bool record_values_kept = false;  // the stores keep the values as the records give them
  std::vector<ShelfMonth> open;
  using Aside = AsideMonth;
  struct FreeRoom {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
  };
  SortedTable<Aside, aside_key> aside;  // the months put aside
  std::uint32_t asides = 0;             // the months put aside so far, each counted once
  std::vector<ShelfKey> changed_aside;  // those of them that are changed, as they became so
  // The room of months that moved, in the order of the file, none touching another or the
  // end: a month put aside again goes back into its own room where it fits, else into the
  // first free room that fits, else at the end; a file grown past twice the months it holds
  // is made compact again, the months moved down over the free room.
  std::vector<FreeRoom> free_room;
  std::uint64_t held = 0;    // the bytes of the months put aside
  int file = -1;             // the temporary file, made when the first month is put aside
  std::uint64_t file_end = 0;
  std::uint64_t uses = 0;
  MonthShelf() = default;
  MonthShelf(const MonthShelf&) = delete;
  MonthShelf& operator=(const MonthShelf&) = delete;
  ~MonthShelf();
};

// Hands on a month that leaves the open ones while it holds soundings filed since it was last
// handed on.
using MonthLeaving = std::function<void(ShelfMonth&)>;

// The open month `month` of `station`: one open already, one taken back from the file, or a new
// one (initialised, its run_month and run_year set). Where the open ones are at their limit,
// the one used longest ago is put aside first (not handed on: it may come again). Before a month
// is opened, the station's months before the month before it, open or put aside, are handed to
// `leaving` (when changed). A failure of the temporary file throws its error (naming it "months
// put aside in" and the folder).
ShelfMonth& shelf_month(MonthShelf& shelf, YearMonth month, const MonthLeaving& leaving,
                        const StationCode& station = {});

// A copy of the month `month` of `station` as the shelf holds it, open or put aside; the shelf
// is left as it is. Nothing when the shelf has not seen it.
std::unique_ptr<ShelfMonth> copy_of_month(const MonthShelf& shelf, YearMonth month,
                                          const StationCode& station);

// Forgets the month `month` of `station`: it is never handed on.
void drop_month(MonthShelf& shelf, YearMonth month, const StationCode& station);

// Makes the temporary file now, so that a missing, read-only, full or wrong temporary folder
// ($TMPDIR) is reported before a month is written, not once one has to be put aside.
void open_aside_file(MonthShelf& shelf);

// At the end of the reading: every month that changed since it was last handed on, handed to
// `leaving`: the open ones, then those put aside (taken back one at a time into the store of
// an open one, which is put aside first), each oldest first (a month's stations in the order of
// their codes).
void hand_on_changed_months(MonthShelf& shelf, const MonthLeaving& leaving);

// Every month the shelf has seen, open or put aside, oldest first (a month's stations in the
// order of their codes), each handed to `visit`
// whole (a month put aside is taken back into a store of its own, one at a time).
void visit_every_month(MonthShelf& shelf, const MonthLeaving& visit);

}  // namespace saotables
