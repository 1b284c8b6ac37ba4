/*
 * Keeps the months in an anonymous private mapping that push_back enlarges through the kernel, and
 * passes that mapping from one object to another on a move. A null months_ goes with size_ and
 * mapped_ at 0, and the destructor unmaps only what is still held.
 */
#include "export/overview_months.hpp"

#include <sys/mman.h>

#include <new>
#include <type_traits>
#include <utility>

namespace saotables {

// The kernel moves the bytes as they are: a month must be nothing but its bytes.
static_assert(std::is_trivially_copyable_v<MonthOverview>);

namespace {

constexpr std::size_t kFirstMapping = 64 * 1024;

}  // namespace

OverviewMonths::~OverviewMonths() {
  if (months_ != nullptr) ::munmap(months_, mapped_);
}

OverviewMonths::OverviewMonths(OverviewMonths&& other) noexcept
    : months_(std::exchange(other.months_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

OverviewMonths& OverviewMonths::operator=(OverviewMonths&& other) noexcept {
  if (this != &other) {
    // Its own mapping must go before the pointer is replaced; the test above keeps a self-move
    // from unmapping the months it keeps.
    if (months_ != nullptr) ::munmap(months_, mapped_);
    months_ = std::exchange(other.months_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

// Growing may move the array, so pointers and references into it do not outlast this call. A
// failure throws before any member changes, leaving the months as they were.
void OverviewMonths::push_back(const MonthOverview& month) {
  if ((size_ + 1) * sizeof(MonthOverview) > mapped_) {
    const std::size_t wanted = mapped_ == 0 ? kFirstMapping : 2 * mapped_;
    void* room = months_ == nullptr
                     ? ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                     : ::mremap(months_, mapped_, wanted, MREMAP_MAYMOVE);
    if (room == MAP_FAILED) throw std::bad_alloc();
    months_ = static_cast<MonthOverview*>(room);
    mapped_ = wanted;
  }
  new (months_ + size_) MonthOverview(month);
  ++size_;
}

}  // namespace saotables
