// A month read for the Python package: the month in hand and what the package shows of it, its
// store packed while it waits (an archive's months), unpacked and its tables computed when
// they are needed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/month_in_hand.hpp"
#include "core/month_store.hpp"
#include "export/month_description.hpp"
#include "month/month_store_packing.hpp"
#include "stats/month_tables.hpp"

namespace saotables::package {

// One month read from its inputs: the month in hand as the program writes it, and what the
// package shows of it. A struct of its own beside MonthInHand, for an archive's months keep
// their stores packed (most of a store is the blanks of soundings never filed) and no tables
// (77 KB): a month then takes some kilobytes instead of a store's 5 MB, and its store is
// unpacked, and its tables computed, for the pages, the exports and the frames while they are
// made. A month read alone keeps its store and its tables, computed once.
struct ReadMonth {
  MonthInHand in_hand;  // its store none while packed
  std::string packed;   // the store, packed (pack_store)
  std::unique_ptr<const MonthTables> tables;  // none while packed
  MonthDescription description;
  std::array<std::int64_t, kDays + 1> lost_count{};  // the store's, for the notices
};

// Packs the month's store and lets go of the store and the tables.
void put_away(ReadMonth& month);

// The month's store, unpacked into `room` where it is put away.
const MonthStore& store_of(const ReadMonth& month, std::unique_ptr<MonthStore>& room);

// The month's tables, computed into `room` from its store where it is put away.
const MonthTables& tables_of(const ReadMonth& month, std::unique_ptr<const MonthTables>& room);

// The month's description, from its store; its tables too, unless it is to be put away.
enum class Tables { kept, not_kept };
void complete(ReadMonth& month, Tables tables);

}  // namespace saotables::package
