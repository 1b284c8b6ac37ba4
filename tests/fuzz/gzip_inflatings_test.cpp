// gzip members of every header form, and damaged or cut in every place, read as zlib's gzip
// reading reads them: by the stream that reads the header and trailer itself and leaves the
// check values to its caller, in turn and ahead on a thread. The ending expected is written
// beside each case (what zlib reports); the bytes must be zlib's to the last one.
#include "gzip_inflatings.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <thread>
#include <vector>

#include "support/gzip_bytes.hpp"

namespace saotables {
namespace {

using fuzz::Ending;
using fuzz::Inflated;

constexpr unsigned char kText = 0x01, kHeaderCrc = 0x02, kExtra = 0x04, kName = 0x08,
                        kComment = 0x10;

std::string little_endian(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  return out;
}

std::string raw_deflate(std::string_view text) { return testing::deflated_bytes(text, -15); }

std::uint32_t crc_of(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// A member's header with the flags given, its optional fields filled in; `header_crc_change`
// is added to a header CRC to make it wrong.
std::string header(unsigned char flags, int header_crc_change = 0) {
  std::string bytes = "\x1f\x8b\x08";
  bytes += static_cast<char>(flags);
  bytes += std::string("\x01\x02\x03\x04\x00\x03", 6);  // the time, extra flags, system
  if (flags & kExtra) bytes += little_endian(5, 2) + std::string("ab\0cd", 5);
  if (flags & kName) bytes += std::string("month.sao") + '\0';
  if (flags & kComment) bytes += std::string("a comment") + '\0';
  if (flags & kHeaderCrc) bytes += little_endian(crc_of(bytes) + header_crc_change, 2);
  return bytes;
}

// A whole member holding `text`: the header, the deflate data, the trailer.
std::string member(std::string_view text, unsigned char flags = 0) {
  return header(flags) + raw_deflate(text) + little_endian(crc_of(text), 4) +
         little_endian(static_cast<std::uint32_t>(text.size()), 4);
}

// The bytes read the three ways, in pieces of 1, 7 and 4096 bytes: all as zlib reads them.
void expect_read_as_zlib_reads(const std::string& bytes) {
  for (const std::size_t piece : {1, 7, 4096}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    const Inflated zlib = fuzz::inflate_in_turn(bytes, piece, GzipCheck::inside);
    EXPECT_EQ(fuzz::inflate_in_turn(bytes, piece, GzipCheck::outside), zlib);
    if (const std::optional<Inflated> ahead = fuzz::inflate_ahead(bytes, piece)) {
      EXPECT_EQ(*ahead, zlib);
    }
  }
}

TEST(GzipChecksOutside, HeadersAndTrailersReadAsZlibReadsThem) {
  const std::string text = "SAO record line\n";
  const std::string whole = member(text);
  const std::string data = raw_deflate(text);
  const std::string crc = little_endian(crc_of(text), 4);
  const std::string size = little_endian(static_cast<std::uint32_t>(text.size()), 4);
  const std::string wrong_crc = little_endian(crc_of(text) ^ 1, 4);
  struct Case {
    const char* what;
    std::string bytes;
    Ending ending;
  };
  const std::vector<Case> cases{
      {"a plain header", whole, Ending::end},
      {"every optional field", member(text, kText | kExtra | kName | kComment), Ending::end},
      {"every optional field and a header CRC",
       member(text, kText | kExtra | kName | kComment | kHeaderCrc), Ending::end},
      {"a header CRC alone", member(text, kHeaderCrc), Ending::end},
      {"a wrong header CRC", header(kName | kHeaderCrc, 1) + data + crc + size, Ending::damaged},
      {"a reserved flag", header(0x20) + data + crc + size, Ending::damaged},
      {"method 7", "\x1f\x8b\x07" + whole.substr(3), Ending::damaged},
      {"a wrong magic after a member", whole + "\x1f\x8c" + whole.substr(2), Ending::damaged},
      {"members one after the other", whole + member("second\n", kName) + whole, Ending::end},
      {"a wrong CRC", header(0) + data + wrong_crc + size, Ending::damaged},
      {"a wrong length", header(0) + data + crc + little_endian(99, 4), Ending::damaged},
      {"a wrong CRC, the length cut", header(0) + data + wrong_crc + size.substr(0, 2),
       Ending::damaged},
      {"the CRC cut", header(0) + data + crc.substr(0, 3), Ending::cut_off},
      {"the length cut", header(0) + data + crc + size.substr(0, 3), Ending::cut_off},
      {"cut in the extra field", header(kExtra).substr(0, 14), Ending::cut_off},
      {"cut in the name", header(kName).substr(0, 15), Ending::cut_off},
      {"cut before the header CRC", header(kHeaderCrc).substr(0, 10), Ending::cut_off},
      {"one byte after a member", whole + "x", Ending::cut_off},
      {"two bytes after a member", whole + "x\n", Ending::damaged},
      {"zeros after a member", whole + std::string(8, '\0'), Ending::damaged},
      {"the magic alone after a member", whole + "\x1f\x8b", Ending::cut_off},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fuzz::inflate_in_turn(c.bytes, 4096, GzipCheck::inside).ending, c.ending);
    expect_read_as_zlib_reads(c.bytes);
  }
}

// Every cut and every changed byte of two members that use every header field.
TEST(GzipChecksOutside, EveryCutAndEveryChangedByteReadsAsZlibReadsIt) {
  const std::string bytes = member("first line\nsecond line\n", kExtra | kName | kHeaderCrc) +
                            member("third\n", kComment | kHeaderCrc);
  for (std::size_t at = 0; at <= bytes.size(); ++at) {
    SCOPED_TRACE("cut at " + std::to_string(at));
    expect_read_as_zlib_reads(bytes.substr(0, at));
  }
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (const int change : {0x01, 0x80, 0xff}) {
      SCOPED_TRACE("byte " + std::to_string(at) + " changed by " + std::to_string(change));
      std::string changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ change);
      expect_read_as_zlib_reads(changed);
    }
  }
}

// A member of 300 kB of text through the thread, its blocks full when the member ends: its
// trailer is tested in a block of its own; damage in the middle ends the bytes where zlib does.
TEST(GzipChecksOutside, LargeMembersThroughTheThread) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "a single cpu: no thread ahead";
  std::string text;
  for (int i = 0; text.size() < (std::size_t{128} << 10) * 3; ++i) {
    text += std::to_string(i * 7919 % 100003) + " the line's text\n";
  }
  text.resize((std::size_t{128} << 10) * 3);  // three blocks exactly
  const std::string packed = testing::gzip_bytes(text);
  std::string damaged = packed;
  damaged[packed.size() / 2] = static_cast<char>(damaged[packed.size() / 2] ^ 0x10);
  for (const std::string& bytes : {packed, packed + packed, damaged, packed + damaged}) {
    const Inflated zlib = fuzz::inflate_in_turn(bytes, 4096, GzipCheck::inside);
    const std::optional<Inflated> ahead = fuzz::inflate_ahead(bytes, 4096);
    ASSERT_TRUE(ahead.has_value());
    EXPECT_EQ(ahead->bytes.size(), zlib.bytes.size());
    EXPECT_TRUE(*ahead == zlib);
  }
}

}  // namespace
}  // namespace saotables
