// The months an overview keeps (oldest first once sorted), in one array that grows without
// being copied: its pages are mapped for it alone and moved by the kernel as it grows, so that
// a run over many months never holds them twice, whatever their number. A month costs its
// MonthOverview and nothing more; the pages not yet filled are never touched.
#pragma once

#include <cstddef>
#include <span>

#include "export/archive_overview.hpp"

namespace saotables {

class OverviewMonths {
 public:
  OverviewMonths() = default;
  ~OverviewMonths();
  OverviewMonths(OverviewMonths&& other) noexcept;
  OverviewMonths& operator=(OverviewMonths&& other) noexcept;
  OverviewMonths(const OverviewMonths&) = delete;
  OverviewMonths& operator=(const OverviewMonths&) = delete;

  // Throws std::bad_alloc where no room can be had.
  void push_back(const MonthOverview& month);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  MonthOverview& operator[](std::size_t i) { return months_[i]; }
  const MonthOverview& operator[](std::size_t i) const { return months_[i]; }
  const MonthOverview& front() const { return months_[0]; }
  const MonthOverview& back() const { return months_[size_ - 1]; }
  MonthOverview* begin() { return months_; }
  MonthOverview* end() { return months_ + size_; }
  const MonthOverview* begin() const { return months_; }
  const MonthOverview* end() const { return months_ + size_; }
  operator std::span<const MonthOverview>() const { return {months_, size_}; }

 private:
  MonthOverview* months_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;  // bytes
};

}  // namespace saotables
