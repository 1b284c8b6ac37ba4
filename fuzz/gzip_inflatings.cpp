/*
 * Runs gzip bytes through the stream reader and collects the output, in 1000-byte steps, with a
 * single verdict on how it ended. One function hands over the input itself piece by piece; the
 * other gives the stream a first part and lets a started reader take the rest from a memory file.
 * Both append what was produced before looking at the status, so bytes that come with a final
 * status still count in the comparison.
 */
#include "gzip_inflatings.hpp"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>

#include "input/gzip_stream_ahead.hpp"
#include "scratch_files.hpp"

namespace saotables::fuzz {

Inflated inflate_in_turn(std::string_view bytes, std::size_t piece, GzipCheck check) {
  const GzipStreamPtr stream = make_gzip_stream();
  std::size_t at = std::min(piece, bytes.size());
  start_gzip(*stream, bytes.substr(0, at));
  set_gzip_check(*stream, check);
  Inflated inflated;
  uLong crc = 0;
  // Wraps modulo 2^32, as the length in a gzip trailer does.
  std::uint32_t size = 0;
  char out[1000];
  for (;;) {
    std::size_t produced = 0;
    const GzipStatus status = gzip_inflate(*stream, std::span(out), &produced);
    inflated.bytes.append(out, produced);
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(out), produced);
    size += static_cast<std::uint32_t>(produced);
    switch (status) {
      case GzipStatus::output: break;
      case GzipStatus::needs_input: {
        // With 10 bytes and a piece of 4, the start takes 4 and later turns give 4, 2 and then 0;
        // the zero count is the only sign of the end the stream gets here.
        const std::size_t count = std::min(piece, bytes.size() - at);
        std::copy_n(bytes.data() + at, count, gzip_input_room(*stream).data());
        gzip_input_added(*stream, count);
        at += count;
        break;
      }
      case GzipStatus::member_end:
        switch (check_gzip_member(gzip_trailer(*stream), static_cast<std::uint32_t>(crc), size)) {
          // The next member has its own trailer, so both sums start again while the output goes on
          // growing.
          case MemberCheck::whole: crc = 0; size = 0; break;
          case MemberCheck::damaged: inflated.ending = Ending::damaged; return inflated;
          case MemberCheck::cut_off: inflated.ending = Ending::cut_off; return inflated;
        }
        break;
      case GzipStatus::end: inflated.ending = Ending::end; return inflated;
      case GzipStatus::damaged: inflated.ending = Ending::damaged; return inflated;
      case GzipStatus::cut_off: inflated.ending = Ending::cut_off; return inflated;
    }
  }
}

std::optional<Inflated> inflate_ahead(std::string_view bytes, std::size_t first) {
  const MemoryFile file(bytes);
  first = std::min(first, bytes.size());
  // The memory file starts at offset 0; without this seek the bytes already given to the stream
  // would be read again.
  if (::lseek(file.fd, static_cast<off_t>(first), SEEK_SET) < 0) std::abort();
  const GzipStreamPtr stream = make_gzip_stream();
  start_gzip(*stream, bytes.substr(0, first));
  // Declared after the file and the stream, so it is destroyed before either of them.
  const GzipAheadPtr ahead = start_gzip_ahead(*stream, file.fd, static_cast<long long>(bytes.size()),
                                              static_cast<long long>(first), 0);
  if (!ahead) return std::nullopt;
  Inflated inflated;
  char out[1000];
  for (;;) {
    std::size_t produced = 0;
    const AheadStatus status = take_inflated(*ahead, std::span(out), &produced);
    inflated.bytes.append(out, produced);
    switch (status) {
      case AheadStatus::output: break;
      case AheadStatus::end: inflated.ending = Ending::end; return inflated;
      case AheadStatus::damaged: inflated.ending = Ending::damaged; return inflated;
      case AheadStatus::cut_off: inflated.ending = Ending::cut_off; return inflated;
      // The ending stays `other`, which inflate_in_turn never returns, so comparing the two
      // results fails.
      case AheadStatus::read_failed:
      case AheadStatus::out_of_memory: return inflated;
    }
  }
}

}  // namespace saotables::fuzz
