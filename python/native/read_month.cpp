#include "read_month.hpp"

#include <memory>

namespace saotables::package {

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
