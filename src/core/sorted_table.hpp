// Entries kept in the order of their keys in one block of memory, for what a run notes of each
// month it meets: the entry's own bytes each (a map's node would add some 50 more), whatever
// the number of months. An entry whose key comes after every other one's (inputs read in time
// order) is appended; the others wait in a short tail, looked through as it is, and are merged
// in once it holds kTail of them or when the entries are visited in order. A pointer to an
// entry stays valid until the next entry is added or removed.
//
// The block is pages of its own (core/mapped_pages.hpp): grown, it leaves no hole in the heap,
// which took 100,000 months 4.6 MB higher. A deque's blocks of 512 bytes, tried instead, made a
// run over 1,000 months of one sounding 40 % slower for the same instructions: the heap the
// month stores of 5 MB are taken from, broken up.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/mapped_pages.hpp"

namespace saotables {

template <typename Entry, auto key_of>
class SortedTable {
 public:
  using Key = std::decay_t<decltype(key_of(std::declval<const Entry&>()))>;
  static constexpr std::size_t kTail = 256;
  using InOrder = std::vector<Entry, MappedPages<Entry>>;

  Entry* find(const Key& key) { return const_cast<Entry*>(std::as_const(*this).find(key)); }
  const Entry* find(const Key& key) const {
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), key, before);
    if (at != sorted_.end() && key_of(*at) == key) return &*at;
    for (const Entry& entry : tail_) {
      if (key_of(entry) == key) return &entry;
    }
    return nullptr;
  }

  // The entry of `entry`'s key: the one kept, else `entry`, added; and whether it was added.
  std::pair<Entry*, bool> add(const Entry& entry) {
    if (Entry* kept = find(key_of(entry))) return {kept, false};
    if (tail_.empty() && (sorted_.empty() || key_of(sorted_.back()) < key_of(entry))) {
      sorted_.push_back(entry);
      return {&sorted_.back(), true};
    }
    if (tail_.size() >= kTail) {
      merge();
      return add(entry);
    }
    tail_.push_back(entry);
    return {&tail_.back(), true};
  }

  void remove(const Key& key) {
    const auto of_key = [&key](const Entry& entry) { return key_of(entry) == key; };
    std::erase_if(tail_, of_key);
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), key, before);
    if (at != sorted_.end() && key_of(*at) == key) sorted_.erase(at);
  }

  // Every entry, in the order of their keys (their keys must not be changed).
  InOrder& in_order() {
    merge();
    return sorted_;
  }

  std::size_t size() const { return sorted_.size() + tail_.size(); }
  bool empty() const { return size() == 0; }

 private:
  static bool before(const Entry& entry, const Key& key) { return key_of(entry) < key; }

  void merge() {
    if (tail_.empty()) return;
    std::sort(tail_.begin(), tail_.end(),
              [](const Entry& a, const Entry& b) { return key_of(a) < key_of(b); });
    const auto middle = static_cast<std::ptrdiff_t>(sorted_.size());
    sorted_.insert(sorted_.end(), tail_.begin(), tail_.end());
    std::inplace_merge(sorted_.begin(), sorted_.begin() + middle, sorted_.end(),
                       [](const Entry& a, const Entry& b) { return key_of(a) < key_of(b); });
    tail_.clear();
  }

  InOrder sorted_;
  std::vector<Entry> tail_;
};

}  // namespace saotables
