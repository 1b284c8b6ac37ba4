// gzip bytes inflated three ways that must agree byte for byte and in how they end: by
// zlib's gzip reading, which tests the check values itself; by the stream that tests them
// outside, the CRC-32 computed over the bytes it gives; and ahead on a thread, the CRC-32
// computed by the reading as it takes the bytes. For the gzip_input fuzz target and its tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "input/gzip_stream.hpp"

namespace saotables::fuzz {

// How an inflating ended.
enum class Ending { end, damaged, cut_off, other };

struct Inflated {
  std::string bytes;
  Ending ending = Ending::other;
  bool operator==(const Inflated&) const = default;
};

// The bytes inflated in turn, given to the stream `piece` bytes at a time (1 or more); with the
// check values tested outside, the CRC-32 and the length are computed over the bytes produced.
Inflated inflate_in_turn(std::string_view bytes, std::size_t piece, GzipCheck check);

// The bytes inflated ahead on a thread, which reads them from a file after their first `first`
// bytes, whatever their size; nothing when no thread is started (a single cpu).
std::optional<Inflated> inflate_ahead(std::string_view bytes, std::size_t first);

}  // namespace saotables::fuzz
