#include "input/gzip_stream_member.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace saotables {

namespace {

// The header's fields, in their order in the file.
enum Field {
  kMagic,        // 1f 8b
  kMethod,       // CM (8: deflate) and FLG
  kTime,         // MTIME
  kSystem,       // XFL and OS
  kExtraLength,  // XLEN, when FLG has FEXTRA
  kExtra,        // XLEN bytes
  kName,         // up to and with a NUL byte, when FLG has FNAME
  kComment,      // likewise, when FLG has FCOMMENT
  kHeaderCrc,    // the low 16 bits of the CRC-32 of the bytes before, when FLG has FHCRC
  kDone,
};

constexpr unsigned kFlagHeaderCrc = 0x02;
constexpr unsigned kFlagExtra = 0x04;
constexpr unsigned kFlagName = 0x08;
constexpr unsigned kFlagComment = 0x10;
constexpr unsigned kReservedFlags = 0xe0;
constexpr std::uint32_t kMagicValue = 0x8b1f;  // 1f 8b, read little-endian
constexpr std::uint32_t kDeflate = 8;

bool present(int field, unsigned flags) {
  switch (field) {
    case kExtraLength:
    case kExtra: return (flags & kFlagExtra) != 0;
    case kName: return (flags & kFlagName) != 0;
    case kComment: return (flags & kFlagComment) != 0;
    case kHeaderCrc: return (flags & kFlagHeaderCrc) != 0;
    default: return true;
  }
}

std::uint32_t width(int field) { return field == kTime ? 4 : 2; }

// Takes `count` bytes of the header: into its CRC-32, past *next.
void take(GzipHeaderReading& header, const unsigned char** next, unsigned* size, unsigned count) {
  header.crc = crc32_z(header.crc, *next, count);
  *next += count;
  *size -= count;
}

// Reads on in the fixed-size field; true once it is whole.
bool read_fixed(GzipHeaderReading& header, const unsigned char** next, unsigned* size) {
  const std::uint32_t wanted = width(header.field);
  while (header.have < wanted && *size > 0) {
    header.value |= static_cast<std::uint32_t>(**next) << (8 * header.have);
    ++header.have;
    if (header.field == kHeaderCrc) {
      ++*next;
      --*size;
    } else {
      take(header, next, size, 1);
    }
  }
  return header.have == wanted;
}

// Whether the whole fixed-size field is one zlib accepts; keeps what the fields after need.
bool accept_fixed(GzipHeaderReading& header) {
  const std::uint32_t value = header.value;
  header.value = 0;
  header.have = 0;
  switch (header.field) {
    case kMagic: return value == kMagicValue;
    case kMethod:
      header.flags = value >> 8;
      return (value & 0xff) == kDeflate && (header.flags & kReservedFlags) == 0;
    case kExtraLength: header.have = value; return true;  // the extra bytes to pass over
    case kHeaderCrc: return value == (header.crc & 0xffff);
    default: return true;
  }
}

// Passes over the extra field, the name or the comment; true once it has ended.
bool pass_variable(GzipHeaderReading& header, const unsigned char** next, unsigned* size) {
  if (header.field == kExtra) {
    const unsigned count = std::min<std::uint32_t>(header.have, *size);
    take(header, next, size, count);
    header.have -= count;
    return header.have == 0;
  }
  const void* nul = std::memchr(*next, 0, *size);
  const unsigned count =
      nul == nullptr ? *size
                     : static_cast<unsigned>(static_cast<const unsigned char*>(nul) - *next) + 1;
  take(header, next, size, count);
  return nul != nullptr;
}

}  // namespace

HeaderStep read_gzip_header(GzipHeaderReading& header, const unsigned char** next,
                            unsigned* size) {
  while (header.field != kDone) {
    const bool variable =
        header.field == kExtra || header.field == kName || header.field == kComment;
    if (variable) {
      if (!pass_variable(header, next, size)) return HeaderStep::more;
    } else {
      if (!read_fixed(header, next, size)) return HeaderStep::more;
      if (!accept_fixed(header)) return HeaderStep::damaged;
    }
    do {
      ++header.field;
    } while (header.field != kDone && !present(header.field, header.flags));
  }
  return HeaderStep::done;
}

bool read_gzip_trailer(GzipTrailer& trailer, const unsigned char** next, unsigned* size) {
  while (trailer.have < 8 && *size > 0) {
    std::uint32_t& value = trailer.have < 4 ? trailer.crc : trailer.size;
    value |= static_cast<std::uint32_t>(**next) << (8 * (trailer.have % 4));
    ++trailer.have;
    ++*next;
    --*size;
  }
  return trailer.have == 8;
}

MemberCheck check_gzip_member(const GzipTrailer& trailer, std::uint32_t crc,
                              std::uint32_t size) {
  if (trailer.have < 4) return MemberCheck::cut_off;
  if (trailer.crc != crc) return MemberCheck::damaged;
  if (trailer.have < 8) return MemberCheck::cut_off;
  if (trailer.size != size) return MemberCheck::damaged;
  return MemberCheck::whole;
}

}  // namespace saotables
