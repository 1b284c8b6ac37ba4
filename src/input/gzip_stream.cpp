#include "input/gzip_stream.hpp"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "input/aligned_bytes.hpp"

namespace saotables {

namespace {

constexpr int kGzipOnlyWindow = 15 + 16;  // the largest window, gzip wrapper only

}  // namespace

struct GzipStream {
  z_stream zlib{};
  AlignedBytes input = aligned_bytes(kGzipInputBuffer);
  bool input_ended = false;   // the file has given its last byte
  bool member_ended = false;  // the last member read to its end; more bytes start a new one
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
  inflateReset(&stream.zlib);
  const std::size_t size = std::min(first.size(), kGzipInputBuffer);
  std::copy_n(first.begin(), size, stream.input.get());
  stream.zlib.next_in = reinterpret_cast<Bytef*>(stream.input.get());
  stream.zlib.avail_in = static_cast<uInt>(size);
  stream.input_ended = false;
  stream.member_ended = false;
}

GzipStatus gzip_inflate(GzipStream& stream, std::span<char> to, std::size_t* produced) {
  z_stream& zlib = stream.zlib;
  zlib.next_out = reinterpret_cast<Bytef*>(to.data());
  zlib.avail_out = static_cast<uInt>(std::min<std::size_t>(to.size(), 1U << 30));
  const uInt room = zlib.avail_out;
  const auto done = [&](GzipStatus status) {
    *produced = room - zlib.avail_out;
    return status;
  };
  while (zlib.avail_out > 0) {
    if (zlib.avail_in == 0 && !stream.input_ended) return done(GzipStatus::needs_input);
    if (stream.member_ended) {
      if (zlib.avail_in == 0) return done(GzipStatus::end);
      inflateReset(&zlib);  // another member follows
      stream.member_ended = false;
    }
    const int result = inflate(&zlib, Z_NO_FLUSH);
    switch (result) {
      case Z_STREAM_END:
        stream.member_ended = true;
        break;
      case Z_OK:
        break;
      case Z_BUF_ERROR:  // no progress possible: no input is left, and the file has ended
        return done(GzipStatus::cut_off);
      case Z_MEM_ERROR:
        throw std::bad_alloc();
      default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
        return done(GzipStatus::damaged);
    }
  }
  return done(GzipStatus::output);
}

std::span<char> gzip_input_room(GzipStream& stream) {
  return {stream.input.get(), kGzipInputBuffer};
}

void gzip_input_added(GzipStream& stream, std::size_t size) {
  stream.zlib.next_in = reinterpret_cast<Bytef*>(stream.input.get());
  stream.zlib.avail_in = static_cast<uInt>(size);
  if (size == 0) stream.input_ended = true;
}

}  // namespace saotables
