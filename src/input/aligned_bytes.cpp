/*
 * Pairs the aligned array new with the matching aligned delete, which has to be given the same
 * alignment.
 */
#include "input/aligned_bytes.hpp"

#include <new>

namespace saotables {

namespace {

constexpr std::align_val_t kAlignment{64};

}  // namespace

void AlignedBytesDeleter::operator()(char* bytes) const { ::operator delete[](bytes, kAlignment); }

AlignedBytes aligned_bytes(std::size_t size) {
  return AlignedBytes(static_cast<char*>(::operator new[](size, kAlignment)));
}

}  // namespace saotables
