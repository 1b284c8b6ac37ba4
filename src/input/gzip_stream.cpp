#include "input/gzip_stream.hpp"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <optional>

#include "input/aligned_bytes.hpp"

namespace saotables {

namespace {

constexpr int kGzipOnlyWindow = 15 + 16;  // the largest window, gzip wrapper only
constexpr int kRawWindow = -15;           // the same window, deflate data alone

// Where in a member a stream that tests the check values outside is.
enum class MemberPart {
  header,   // its header
  data,     // its deflate data
  trailer,  // its trailer
  after,    // after its whole trailer: the file's end, or the next member's header
  cut,      // after a trailer the file cut short
};

}  // namespace

struct GzipStream {
  z_stream zlib{};
  AlignedBytes input = aligned_bytes(kGzipInputBuffer);
  bool input_ended = false;   // the file has given its last byte
  bool member_ended = false;  // the last member read to its end; more bytes start a new one
  GzipCheck check = GzipCheck::inside;
  // Checks outside only: zlib inflates the deflate data raw, and the stream reads the rest.
  MemberPart part = MemberPart::header;
  GzipHeaderReading header;
  GzipTrailer trailer;
};

void GzipStreamDeleter::operator()(GzipStream* stream) const {
  inflateEnd(&stream->zlib);
  delete stream;
}

bool has_gzip_magic(const char* bytes, std::size_t size) {
  return size >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

GzipStreamPtr make_gzip_stream() {
  GzipStreamPtr stream(new GzipStream);
  if (inflateInit2(&stream->zlib, kGzipOnlyWindow) != Z_OK) {
    // Nothing to end: hand the bare struct back without inflateEnd.
    delete stream.release();
    throw std::bad_alloc();
  }
  return stream;
}

void start_gzip(GzipStream& stream, std::span<const char> first) {
  if (stream.check == GzipCheck::inside) {
    inflateReset(&stream.zlib);
  } else {
    inflateReset2(&stream.zlib, kGzipOnlyWindow);  // the same window size: the window is kept
    stream.check = GzipCheck::inside;
  }
  const std::size_t size = std::min(first.size(), kGzipInputBuffer);
  std::copy_n(first.begin(), size, stream.input.get());
  stream.zlib.next_in = reinterpret_cast<Bytef*>(stream.input.get());
  stream.zlib.avail_in = static_cast<uInt>(size);
  stream.input_ended = false;
  stream.member_ended = false;
}

void set_gzip_check(GzipStream& stream, GzipCheck check) {
  if (check == stream.check) return;
  inflateReset2(&stream.zlib, check == GzipCheck::inside ? kGzipOnlyWindow : kRawWindow);
  stream.check = check;
  stream.part = MemberPart::header;
  stream.header = {};
}

namespace {

// What zlib's inflate returned, as the stream reports it; nothing when it may go on.
std::optional<GzipStatus> inflate_result(int result) {
  switch (result) {
    case Z_OK:
      return std::nullopt;
    case Z_BUF_ERROR:  // no progress possible: no input is left, and the file has ended
      return GzipStatus::cut_off;
    case Z_MEM_ERROR:
      throw std::bad_alloc();
    default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
      return GzipStatus::damaged;
  }
}

// Inflates into zlib's output room with the gzip wrapper, which tests the check values.
GzipStatus inflate_inside(GzipStream& stream) {
  z_stream& zlib = stream.zlib;
  while (zlib.avail_out > 0) {
    if (zlib.avail_in == 0 && !stream.input_ended) return GzipStatus::needs_input;
    if (stream.member_ended) {
      if (zlib.avail_in == 0) return GzipStatus::end;
      inflateReset(&zlib);  // another member follows
      stream.member_ended = false;
    }
    const int result = inflate(&zlib, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      stream.member_ended = true;
    } else if (const std::optional<GzipStatus> status = inflate_result(result)) {
      return *status;
    }
  }
  return GzipStatus::output;
}

// Reads on in the member's header or trailer from the compressed bytes at hand; a status
// when the stream stops there.
std::optional<GzipStatus> read_member_frame(GzipStream& stream) {
  z_stream& zlib = stream.zlib;
  const unsigned char* next = zlib.next_in;
  unsigned size = zlib.avail_in;
  std::optional<GzipStatus> status;
  if (stream.part == MemberPart::header) {
    switch (read_gzip_header(stream.header, &next, &size)) {
      case HeaderStep::more:
        if (stream.input_ended) status = GzipStatus::cut_off;
        break;
      case HeaderStep::done:
        inflateReset(&zlib);
        stream.part = MemberPart::data;
        break;
      case HeaderStep::damaged:
        status = GzipStatus::damaged;
        break;
    }
  } else if (read_gzip_trailer(stream.trailer, &next, &size) || stream.input_ended) {
    stream.part = stream.trailer.have == 8 ? MemberPart::after : MemberPart::cut;
    status = GzipStatus::member_end;
  }
  zlib.next_in = const_cast<unsigned char*>(next);
  zlib.avail_in = size;
  return status;
}

// Inflates into zlib's output room, the deflate data raw and the rest read here; stops at
// each member's end for the caller to test the check values.
GzipStatus inflate_outside(GzipStream& stream) {
  z_stream& zlib = stream.zlib;
  while (zlib.avail_out > 0) {
    if (zlib.avail_in == 0 && !stream.input_ended) return GzipStatus::needs_input;
    switch (stream.part) {
      case MemberPart::after:
        if (zlib.avail_in == 0) return GzipStatus::end;
        stream.part = MemberPart::header;  // another member follows
        stream.header = {};
        break;
      case MemberPart::cut:
        return GzipStatus::cut_off;
      case MemberPart::data: {
        const int result = inflate(&zlib, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
          stream.part = MemberPart::trailer;
          stream.trailer = {};
        } else if (const std::optional<GzipStatus> status = inflate_result(result)) {
          return *status;
        }
        break;
      }
      case MemberPart::header:
      case MemberPart::trailer:
        if (const std::optional<GzipStatus> status = read_member_frame(stream)) return *status;
        break;
    }
  }
  return GzipStatus::output;
}

}  // namespace

GzipStatus gzip_inflate(GzipStream& stream, std::span<char> to, std::size_t* produced) {
  z_stream& zlib = stream.zlib;
  zlib.next_out = reinterpret_cast<Bytef*>(to.data());
  zlib.avail_out = static_cast<uInt>(std::min<std::size_t>(to.size(), 1U << 30));
  const uInt room = zlib.avail_out;
  const GzipStatus status =
      stream.check == GzipCheck::inside ? inflate_inside(stream) : inflate_outside(stream);
  *produced = room - zlib.avail_out;
  return status;
}

const GzipTrailer& gzip_trailer(const GzipStream& stream) { return stream.trailer; }

std::span<char> gzip_input_room(GzipStream& stream) {
  return {stream.input.get(), kGzipInputBuffer};
}

void gzip_input_added(GzipStream& stream, std::size_t size) {
  stream.zlib.next_in = reinterpret_cast<Bytef*>(stream.input.get());
  stream.zlib.avail_in = static_cast<uInt>(size);
  if (size == 0) stream.input_ended = true;
}

}  // namespace saotables
