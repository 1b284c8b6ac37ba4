#include "sao/field_runs.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace saotables {

namespace {

constexpr int kWidestIntegerRun = 3;
constexpr int kRealRunWidth = 8;
// Powers of ten by the number of decimals, each exact in single precision.
constexpr float kPowers[kRealRunWidth] = {1e0F, 1e1F, 1e2F, 1e3F, 1e4F, 1e5F, 1e6F, 1e7F};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of an integer field of the run's shape, or -1 for a field of any other shape.
int integer_in_shape(const char* field, int width) {
  int value = 0;
  bool digits = false;
  for (int i = 0; i < width; ++i) {
    const char c = field[i];
    if (is_digit(c)) {
      value = value * 10 + (c - '0');
      digits = true;
    } else if (!is_blank(c) || digits) {
      return -1;
    }
  }
  return value;
}

// The column of the point of a real field of the run's shape, its digits' value in `digits`;
// -1 for a field of any other shape.
int point_in_shape(const char* field, std::uint32_t& digits) {
  int point = -1;
  bool started = false;
  digits = 0;
  for (int i = 0; i < kRealRunWidth; ++i) {
    const char c = field[i];
    if (is_digit(c)) {
      digits = digits * 10 + static_cast<std::uint32_t>(c - '0');
      started = true;
    } else if (c == '.' && point < 0) {
      point = i;
      started = true;
    } else if (!is_blank(c) || started) {
      return -1;
    }
  }
  return point;
}

// The field reader's value: the digits, at most seven of them and so exact, divided once by an
// exact power of ten, which rounds correctly (zero digits give +0).
float real_value(std::uint32_t digits, int point) {
  return static_cast<float>(digits) / kPowers[kRealRunWidth - 1 - point];
}

#if defined(__SSE2__)

constexpr int kVector = 16;

// Columns [0, n) of `at` as a vector, n <= 16, the columns beyond in no class the runs accept
// (the run's next columns, zeros or blanks); reads no byte from at + readable on (readable
// >= n, the columns of the run from `at`). Built in registers where it can be: a vector
// loaded from bytes just stored in pieces waits for the stores to drain.
__m128i load_columns(const char* at, int n, int readable) {
  if (readable >= kVector) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  if (n >= kVector / 2) {
    // The first eight columns, and the last eight moved down over those already taken.
    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + n - kVector / 2));
    return _mm_unpacklo_epi64(low, _mm_srl_epi64(last, _mm_cvtsi32_si128(8 * (kVector - n))));
  }
  char padded[kVector];
  std::memset(padded, ' ', sizeof padded);
  std::memcpy(padded, at, static_cast<std::size_t>(n));
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(padded));
}

// The columns of a vector by kind, bit i for column i, and each digit's value (0 elsewhere).
struct Columns {
  __m128i digit_values;
  unsigned digits;
  unsigned blanks;
  unsigned points;
};

Columns classify(__m128i v) {
  const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
  const __m128i blank =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
  const __m128i point = _mm_cmpeq_epi8(v, _mm_set1_epi8('.'));
  const auto bits = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
  return {_mm_and_si128(offset, digit), bits(digit), bits(blank), bits(point)};
}

unsigned first_columns(int n) { return (1U << n) - 1; }

// Whether a blank stands after a digit (or point, in `started`) of its field: `starts` are the
// columns that begin a field.
bool blank_after_start(unsigned blanks, unsigned started, unsigned starts) {
  return (blanks & (started << 1) & ~starts) != 0;
}

// The fields' values of a vector of integer fields of `width`: lane i of `lanes` for field i.
void integer_lanes(__m128i d, int width, std::int16_t (&lanes)[kVector]) {
  const __m128i zero = _mm_setzero_si128();
  auto* out = reinterpret_cast<__m128i*>(lanes);
  if (width == 1) {
    _mm_storeu_si128(out, _mm_unpacklo_epi8(d, zero));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(d, zero));
  } else if (width == 2) {
    // Each 16-bit lane holds a field: its first column in the low byte.
    const __m128i tens = _mm_and_si128(d, _mm_set1_epi16(0x00FF));
    const __m128i ones = _mm_srli_epi16(d, 8);
    _mm_storeu_si128(out, _mm_add_epi16(_mm_mullo_epi16(tens, _mm_set1_epi16(10)), ones));
  } else {
    // Column j's lane gets 100 d[j] + 10 d[j+1] + d[j+2]: a field's value where it begins.
    const __m128i next = _mm_srli_si128(d, 1);
    const __m128i after = _mm_srli_si128(d, 2);
    const auto three = [&](auto unpack) {
      const __m128i hundreds = _mm_mullo_epi16(unpack(d, zero), _mm_set1_epi16(100));
      const __m128i tens = _mm_mullo_epi16(unpack(next, zero), _mm_set1_epi16(10));
      return _mm_add_epi16(_mm_add_epi16(hundreds, tens), unpack(after, zero));
    };
    const __m128i low = three([](__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); });
    const __m128i high = three([](__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); });
    lanes[0] = static_cast<std::int16_t>(_mm_extract_epi16(low, 0));
    lanes[1] = static_cast<std::int16_t>(_mm_extract_epi16(low, 3));
    lanes[2] = static_cast<std::int16_t>(_mm_extract_epi16(low, 6));
    lanes[3] = static_cast<std::int16_t>(_mm_extract_epi16(high, 1));
    lanes[4] = static_cast<std::int16_t>(_mm_extract_epi16(high, 4));
  }
}

// The two 8-digit numbers of the two 64-bit lanes, column 0 of each the most significant, in
// the low two 32-bit lanes.
__m128i eight_digit_numbers(__m128i d) {
  const __m128i tens = _mm_and_si128(d, _mm_set1_epi16(0x00FF));
  const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(tens, _mm_set1_epi16(10)), _mm_srli_epi16(d, 8));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));  // 100 a + b
  const __m128i eights = _mm_add_epi64(_mm_mul_epu32(fours, _mm_set1_epi64x(10000)),
                                       _mm_srli_epi64(fours, 32));
  return _mm_shuffle_epi32(eights, _MM_SHUFFLE(3, 1, 2, 0));
}

#endif

}  // namespace

bool integer_run_values_scalar(const char* at, int width, int count, std::int16_t* values) {
  if (width < 1 || width > kWidestIntegerRun) return false;
  for (int i = 0; i < count; ++i) {
    const int value = integer_in_shape(at + static_cast<std::ptrdiff_t>(i) * width, width);
    if (value < 0) return false;
    values[i] = static_cast<std::int16_t>(value);
  }
  return true;
}

bool real_run_values_scalar(const char* at, int width, int count, float* values) {
  if (width != kRealRunWidth) return false;
  int point = -1;
  for (int i = 0; i < count; ++i) {
    std::uint32_t digits = 0;
    const int at_point = point_in_shape(at + static_cast<std::ptrdiff_t>(i) * width, digits);
    if (at_point < 0 || (point >= 0 && at_point != point)) return false;
    point = at_point;
    values[i] = real_value(digits, point);
  }
  return true;
}

#if defined(__SSE2__)

namespace {

// The run of integer fields of Width columns, a vector at a time.
template <int Width>
bool integer_vectors(const char* at, int count, std::int16_t* values) {
  constexpr unsigned kStarts = Width == 1 ? 0xFFFF : Width == 2 ? 0x5555 : 0x1249;
  constexpr int kPerVector = Width == 3 ? 5 : kVector / Width;
  for (int first = 0; first < count; first += kPerVector) {
    const int fields = std::min(kPerVector, count - first);
    const unsigned used = first_columns(fields * Width);
    const Columns c =
        classify(load_columns(at + first * Width, fields * Width, (count - first) * Width));
    if (((c.digits | c.blanks) & used) != used ||
        blank_after_start(c.blanks & used, c.digits, kStarts)) {
      return false;
    }
    std::int16_t lanes[kVector];
    integer_lanes(c.digit_values, Width, lanes);
    if (fields == kPerVector) {
      std::copy_n(lanes, kPerVector, values + first);  // of known size: no call
    } else {
      std::copy_n(lanes, fields, values + first);
    }
  }
  return true;
}

}  // namespace

bool integer_run_values(const char* at, int width, int count, std::int16_t* values) {
  switch (width) {
    case 1: return integer_vectors<1>(at, count, values);
    case 2: return integer_vectors<2>(at, count, values);
    case 3: return integer_vectors<3>(at, count, values);
    default: return false;
  }
}

bool real_run_values(const char* at, int width, int count, float* values) {
  if (width != kRealRunWidth) return false;
  if (count <= 0) return true;
  const void* first_point = std::memchr(at, '.', kRealRunWidth);
  if (first_point == nullptr) return false;
  const auto point = static_cast<int>(static_cast<const char*>(first_point) - at);
  // In each 64-bit lane (a field): the columns before the point, moved one column on over
  // the point, and the columns after it make the field's digits as one 8-digit number.
  const auto before = static_cast<long long>((1ULL << (8 * point)) - 1);
  const auto after = static_cast<long long>(point == 7 ? 0 : ~((1ULL << (8 * point + 8)) - 1));
  const __m128i before_point = _mm_set1_epi64x(before);
  const __m128i after_point = _mm_set1_epi64x(after);
  const __m128 power = _mm_set1_ps(kPowers[kRealRunWidth - 1 - point]);
  const unsigned points = 0x0101U << point;
  for (int first = 0; first < count; first += 2) {
    const int fields = std::min(2, count - first);
    const unsigned used = first_columns(fields * kRealRunWidth);
    const Columns c = classify(load_columns(at + first * kRealRunWidth, fields * kRealRunWidth,
                                             (count - first) * kRealRunWidth));
    if ((c.points & used) != (points & used) ||
        ((c.digits | c.blanks | c.points) & used) != used ||
        blank_after_start(c.blanks & used, c.digits | c.points, 0x0101U)) {
      return false;
    }
    const __m128i digits =
        _mm_or_si128(_mm_slli_epi64(_mm_and_si128(c.digit_values, before_point), 8),
                     _mm_and_si128(c.digit_values, after_point));
    float lanes[4];
    _mm_storeu_ps(lanes, _mm_div_ps(_mm_cvtepi32_ps(eight_digit_numbers(digits)), power));
    values[first] = lanes[0];
    if (fields == 2) values[first + 1] = lanes[1];
  }
  return true;
}

#else

bool integer_run_values(const char* at, int width, int count, std::int16_t* values) {
  return integer_run_values_scalar(at, width, count, values);
}

bool real_run_values(const char* at, int width, int count, float* values) {
  return real_run_values_scalar(at, width, count, values);
}

#endif

}  // namespace saotables
