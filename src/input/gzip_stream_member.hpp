// The header and the trailer of a gzip member, read as their bytes come, for a stream that
// inflates the member's deflate data raw and tests its check values itself. The fields are
// read and refused in the order, and for the reasons, that zlib's own gzip reading refuses
// them: the magic 1f 8b, the method 8, no reserved flag, then the optional extra field, name,
// comment and header CRC; the trailer's CRC-32 before its length.
#pragma once

#include <cstddef>
#include <cstdint>

namespace saotables {

// A member's header read so far.
struct GzipHeaderReading {
  int field = 0;            // the field being read (gzip_stream_member.cpp)
  unsigned flags = 0;       // FLG, once read
  std::uint32_t value = 0;  // the fixed-size field's bytes read so far, little-endian
  std::uint32_t have = 0;   // how many of them; the extra field's bytes still to pass over
  unsigned long crc = 0;    // CRC-32 of the header's bytes before its own CRC
};

enum class HeaderStep {
  more,     // every byte given is taken: the header goes on
  done,     // the header has ended; the deflate data begin at the next byte
  damaged,  // not a gzip header zlib accepts
};

// Reads header bytes from *next on (at most `size` of them), advancing *next and `size` past
// those taken.
HeaderStep read_gzip_header(GzipHeaderReading& header, const unsigned char** next,
                            unsigned* size);

// A member's trailer: the CRC-32 and the length modulo 2^32 of its bytes, as written.
struct GzipTrailer {
  std::uint32_t crc = 0;
  std::uint32_t size = 0;
  int have = 0;  // of its 8 bytes, those read
};

// Reads trailer bytes from *next on, as read_gzip_header; true once all 8 are read.
bool read_gzip_trailer(GzipTrailer& trailer, const unsigned char** next, unsigned* size);

enum class MemberCheck {
  whole,    // the check values match the bytes
  damaged,  // a check value does not match (zlib: an incorrect data or length check)
  cut_off,  // the file ends inside the trailer, before a value that does not match
};

// The test of a member's trailer against the CRC-32 and the length (modulo 2^32) of the bytes
// inflated from it: the CRC-32 first, then the length, each as far as the file holds it.
MemberCheck check_gzip_member(const GzipTrailer& trailer, std::uint32_t crc,
                              std::uint32_t size);

}  // namespace saotables
