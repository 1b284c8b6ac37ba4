// Buffers that the kernel reads into: they start at a multiple of 64 bytes, where it copies a
// read several times as fast as to the address malloc gives a large block (16 bytes past a
// page; measured on the bench document: 0.13 s of the kernel's copying against 0.04 s).
#pragma once

#include <cstddef>
#include <memory>

namespace saotables {

struct AlignedBytesDeleter {
  void operator()(char* bytes) const;
};
using AlignedBytes = std::unique_ptr<char[], AlignedBytesDeleter>;

// `size` bytes, not zeroed (only the pages that data are placed in take memory).
AlignedBytes aligned_bytes(std::size_t size);

}  // namespace saotables
