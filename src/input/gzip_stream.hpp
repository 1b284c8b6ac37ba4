// Decompression of gzip input as it is read: zlib's inflate between a buffer of compressed bytes
// and the caller's buffer. The stream does no reading itself: the input source feeds it the
// file's bytes. One stream (and its buffer) is made once and started again for every file.
// Members written one after the other read as one stream of bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

namespace saotables {

struct GzipStream;
struct GzipStreamDeleter {
  void operator()(GzipStream* stream) const;
};
using GzipStreamPtr = std::unique_ptr<GzipStream, GzipStreamDeleter>;

// Size of the stream's buffer of compressed bytes.
constexpr std::size_t kGzipInputBuffer = std::size_t{1} << 17;

// Whether the bytes begin with the gzip magic 1f 8b.
bool has_gzip_magic(const char* bytes, std::size_t size);

// A stream ready to be started. Throws std::bad_alloc when zlib finds no memory.
GzipStreamPtr make_gzip_stream();

// Starts a new compressed file whose first bytes, already read, are `first` (at most
// kGzipInputBuffer of them).
void start_gzip(GzipStream& stream, std::span<const char> first);

enum class GzipStatus {
  output,       // bytes were produced, or may be after more input
  needs_input,  // the compressed bytes are used up: read more with gzip_input_room
  end,          // the last member has ended with the file's last byte
  damaged,      // the data are not a valid gzip stream (or something follows a member)
  cut_off,      // the file ends inside a member
};

// Inflates into `to`; *produced is the number of bytes written there, possibly non-zero
// whatever the status.
GzipStatus gzip_inflate(GzipStream& stream, std::span<char> to, std::size_t* produced);

// Where more compressed bytes go when gzip_inflate asked for them.
std::span<char> gzip_input_room(GzipStream& stream);

// Tells the stream that `size` bytes were placed in the room; 0 means the file has ended.
void gzip_input_added(GzipStream& stream, std::size_t size);

}  // namespace saotables
