// Decompression of gzip input as it is read: zlib's inflate between a buffer of compressed bytes
// and the caller's buffer. The stream does no reading itself: the input source feeds it the
// file's bytes. One stream (and its buffer) is made once and started again for every file.
// Members written one after the other read as one stream of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "input/gzip_stream_member.hpp"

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
// kGzipInputBuffer of them), its check values tested inside (see GzipCheck).
void start_gzip(GzipStream& stream, std::span<const char> first);

// Where the check values that end each member (the CRC-32 and the length of its bytes) are
// tested.
enum class GzipCheck {
  inside,   // by zlib as it inflates: values that do not match are damaged data
  outside,  // by the caller, over the bytes it is given: gzip_inflate stops at each member's
            // end with GzipStatus::member_end, and its caller tests the trailer there
};

// Chooses where the file just started has its check values tested: after start_gzip, before
// its first gzip_inflate.
void set_gzip_check(GzipStream& stream, GzipCheck check);

enum class GzipStatus {
  output,       // bytes were produced, or may be after more input
  needs_input,  // the compressed bytes are used up: read more with gzip_input_room
  end,          // the last member has ended with the file's last byte
  damaged,      // the data are not a valid gzip stream (or something follows a member)
  cut_off,      // the file ends inside a member
  member_end,   // checks outside only: the bytes of a member are all produced, the last of them
                // by this call, and its trailer is read as far as the file holds it: test it
                // (gzip_trailer, check_gzip_member) before the bytes that follow are used
};

// Inflates into `to`; *produced is the number of bytes written there, possibly non-zero
// whatever the status.
GzipStatus gzip_inflate(GzipStream& stream, std::span<char> to, std::size_t* produced);

// The trailer of the member that the last GzipStatus::member_end ended.
const GzipTrailer& gzip_trailer(const GzipStream& stream);

// Where more compressed bytes go when gzip_inflate asked for them.
std::span<char> gzip_input_room(GzipStream& stream);

// Tells the stream that `size` bytes were placed in the room; 0 means the file has ended.
void gzip_input_added(GzipStream& stream, std::size_t size);

}  // namespace saotables
