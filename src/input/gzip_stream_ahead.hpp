// A large compressed regular file inflated ahead of its reading, on a thread of its own, so
// that on two cpus or more the inflating and the reading of the records overlap. The thread
// reads the file itself (pread(2), on a descriptor of its own) and inflates it with the
// source's gzip stream, and hands the bytes on through a few blocks of fixed size: the same
// bytes as the reading in turn (gzip_stream.hpp), and the same end after them (the end of the
// data, damaged or cut-off data, a read that fails). The CRC-32 that ends each member is not
// the thread's work: the reading computes it over the bytes as it takes them (the thread's
// cpu is the bound), and tests each member's check values before it takes a byte after them,
// as zlib would test them in turn.
#pragma once

#include <cstddef>
#include <memory>

#include "input/gzip_stream.hpp"

namespace saotables {

struct GzipAhead;
struct GzipAheadDeleter {
  void operator()(GzipAhead* ahead) const;  // stops the thread and waits for it
};
using GzipAheadPtr = std::unique_ptr<GzipAhead, GzipAheadDeleter>;

// Compressed files smaller than this are inflated in turn: a thread would not pay for itself.
constexpr long long kLeastGzipAheadBytes = std::size_t{1} << 20;

// Starts the thread on the file `fd` of `file_size` bytes (counted from where the reading
// began), whose first `bytes_read` bytes, up to the descriptor's offset, were given to `stream`
// (start_gzip): it reads on from there, up to file_size as the reading in turn does. The stream
// is the thread's until the result is destroyed. Returns nullptr, having changed nothing, where
// that would not pay (a file under `least_bytes`, a single cpu) or cannot be (no thread, no
// descriptor): the file is then inflated in turn.
GzipAheadPtr start_gzip_ahead(GzipStream& stream, int fd, long long file_size,
                              long long bytes_read,
                              long long least_bytes = kLeastGzipAheadBytes);

enum class AheadStatus {
  output,       // bytes were placed in `to`
  end,          // the last member has ended with the file's last byte
  damaged,      // as GzipStatus::damaged, once the bytes before are taken
  cut_off,      // as GzipStatus::cut_off, likewise
  read_failed,  // a read of the file failed where the reading in turn would have read
  out_of_memory,  // zlib found no memory (the reading in turn throws std::bad_alloc)
};

// The next inflated bytes into `to` (*produced of them, some with `output`), waiting for the
// thread when it has none ready; once every byte is taken, how the file ended (*produced 0).
AheadStatus take_inflated(GzipAhead& ahead, std::span<char> to, std::size_t* produced);

}  // namespace saotables
