// A PNG file decoded to its pixels (8-bit RGB or RGBA, not interlaced: what a browser's
// screenshot writes), for tests that look at a picture.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace saotables::testing {

// Turns the bytes of a PNG file into plain pixel rows that can be queried by position. decode_png
// gathers the size and the compressed data from the chunks, inflates them in one go and undoes the
// row filters into data. Input it refuses is reported through error, so a caller looks there
// before asking rgb for a pixel.
struct PngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 0;                 // 3 RGB, 4 RGBA
  std::vector<unsigned char> data;  // rows of width * channels bytes
  std::string error;                // empty when decoded

  // Packs the pixel as 0xRRGGBB and leaves alpha out. Neither coordinate is checked: x must be
  // below width and y below height.
  std::uint32_t rgb(std::uint32_t x, std::uint32_t y) const {
    const unsigned char* p = &data[(static_cast<std::size_t>(y) * width + x) * static_cast<std::size_t>(channels)];
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
};

inline std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The cast keeps bytes above 127 from being sign-extended: 00 00 01 02 gives 258.
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

inline PngImage decode_png(const std::string& bytes) {
  PngImage image;
  if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
    image.error = "not a PNG file";
    return image;
  }
  std::string compressed;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 bytes besides
  // the data.
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = big_endian(bytes, at);
    const std::string type = bytes.substr(at + 4, 4);
    // A chunk cut short ends the walk; pixel data missing because of it is noticed when inflating.
    if (at + 12 + length > bytes.size()) break;
    if (type == "IHDR") {
      image.width = big_endian(bytes, at + 8);
      image.height = big_endian(bytes, at + 12);
      const int depth = static_cast<unsigned char>(bytes[at + 16]);
      const int colour = static_cast<unsigned char>(bytes[at + 17]);
      const int interlace = static_cast<unsigned char>(bytes[at + 20]);
      image.channels = colour == 2 ? 3 : colour == 6 ? 4 : 0;
      if (depth != 8 || image.channels == 0 || interlace != 0) {
        image.error = "a PNG kind this reader does not decode";
        return image;
      }
    } else if (type == "IDAT") {
      // The IDAT chunks are pieces of one zlib stream and must be joined in file order before
      // inflating.
      compressed += bytes.substr(at + 8, length);
    }
    at += 12 + length;
  }
  const std::size_t stride = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.channels);
  // Each row is preceded by its filter byte: an RGB picture 2 pixels wide has 7 bytes a row.
  std::vector<unsigned char> raw((stride + 1) * image.height);
  uLongf raw_size = static_cast<uLongf>(raw.size());
  // A width still 0 means no usable IHDR was met.
  if (image.width == 0 || ::uncompress(raw.data(), &raw_size,
                                       reinterpret_cast<const Bytef*>(compressed.data()),
                                       static_cast<uLong>(compressed.size())) != Z_OK ||
      raw_size != raw.size()) {
    image.error = "the pixel data does not inflate to the picture's size";
    return image;
  }
  // Undo each row's filter (none, sub, up, average, Paeth).
  image.data.assign(stride * image.height, 0);
  const std::size_t bpp = static_cast<std::size_t>(image.channels);
  for (std::size_t y = 0; y < image.height; ++y) {
    const unsigned char filter = raw[y * (stride + 1)];
    const unsigned char* in = &raw[y * (stride + 1) + 1];
    unsigned char* out = &image.data[y * stride];
    const unsigned char* up = y > 0 ? &image.data[(y - 1) * stride] : nullptr;
    for (std::size_t x = 0; x < stride; ++x) {
      // Left, above and above-left are read from the restored output, so rows go top down and
      // bytes left to right. Neighbours outside the picture count as 0.
      const int a = x >= bpp ? out[x - bpp] : 0;
      const int b = up != nullptr ? up[x] : 0;
      const int c = x >= bpp && up != nullptr ? up[x - bpp] : 0;
      int predictor = 0;
      switch (filter) {
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        case 3: predictor = (a + b) / 2; break;
        case 4: {
          const int p = a + b - c;
          const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          // Ties go to a, then b. With a 10, b 20, c 12, p is 18, the distances are 8, 2 and 6,
          // and b is taken.
          predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: break;
      }
      // The sum wraps modulo 256, as the filters require: 200 + 100 gives 44.
      out[x] = static_cast<unsigned char>(in[x] + predictor);
    }
  }
  return image;
}

}  // namespace saotables::testing
