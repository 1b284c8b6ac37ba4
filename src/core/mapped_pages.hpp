// An allocator that takes each block of its own pages from the system (mmap) and gives them
// back whole (munmap), for the tables a run keeps of every month it meets: a table that grows
// leaves no freed block behind in the heap (the old one goes back to the system), and the heap
// the month stores of 5 MB are taken from stays whole. Pages a block has not touched yet take
// no memory.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace saotables {

template <typename T>
struct MappedPages {
  using value_type = T;

  MappedPages() = default;
  template <typename U>
  explicit MappedPages(const MappedPages<U>&) {}

  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* pages = ::mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(pages);
  }
  void deallocate(T* block, std::size_t count) { ::munmap(block, count * sizeof(T)); }

  template <typename U>
  friend bool operator==(const MappedPages&, const MappedPages<U>&) {
    return true;
  }
};

}  // namespace saotables
