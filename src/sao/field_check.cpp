#include "sao/field_check.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace saotables {

namespace {

// Integer fields of at most this many significant digits always fit in 16 bits.
constexpr int kSafeIntegerDigits = 4;
// A real below 10^38 always lies below the largest single-precision number.
constexpr int kSafeRealDigits = 38;
constexpr int kSafeExponentDigits = 3;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }

// Past the blanks and zeros that may stand before a sign, and past the sign.
const char* skip_lead_and_sign(const char* p, const char* last) {
  while (p < last && (is_blank(*p) || *p == '0')) ++p;
  if (p < last && is_sign(*p)) ++p;
  return p;
}

FieldCheck check_integer(const char* first, const char* last) {
  int significant = 0;
  for (const char* p = skip_lead_and_sign(first, last); p < last; ++p) {
    if (is_digit(*p)) {
      if (significant > 0 || *p != '0') ++significant;
    } else if (!is_blank(*p)) {
      return FieldCheck::full_reader;
    }
  }
  return significant <= kSafeIntegerDigits ? FieldCheck::accepted : FieldCheck::full_reader;
}

// The exponent from `p` (just past the mantissa) to `last`: an optional letter, then an
// optionally signed integer (the sign is required without the letter). Blanks may stand
// anywhere. Sets the exponent's value, or returns false for any other shape or a long one.
bool exponent_of(const char* p, const char* last, int& exponent) {
  const bool letter = *p == 'E' || *p == 'e' || *p == 'D' || *p == 'd';
  if (letter) ++p;
  while (p < last && is_blank(*p)) ++p;
  bool negative = false;
  if (p < last && is_sign(*p)) {
    negative = *p == '-';
    ++p;
  } else if (!letter) {
    return false;
  }
  int value = 0;
  int significant = 0;
  bool digits = false;
  for (; p < last; ++p) {
    if (is_digit(*p)) {
      digits = true;
      if (significant > 0 || *p != '0') ++significant;
      value = value * 10 + (*p - '0');
    } else if (!is_blank(*p)) {
      return false;
    }
    if (significant > kSafeExponentDigits) return false;
  }
  exponent = negative ? -value : value;
  return digits;
}

FieldCheck check_real(const char* first, const char* last) {
  int whole_digits = 0;  // significant digits before the point (all of them without a point)
  bool point = false;
  const char* p = skip_lead_and_sign(first, last);
  for (; p < last; ++p) {
    const char c = *p;
    if (is_digit(c)) {
      if (!point && (whole_digits > 0 || c != '0')) ++whole_digits;
    } else if (c == '.') {
      if (point) return FieldCheck::full_reader;
      point = true;
    } else if (!is_blank(c)) {
      break;
    }
  }
  int exponent = 0;
  if (p < last && !exponent_of(p, last, exponent)) return FieldCheck::full_reader;
  // The value lies below 10^(whole_digits + exponent); a small one underflows harmlessly.
  return whole_digits + exponent <= kSafeRealDigits && whole_digits <= kSafeRealDigits
             ? FieldCheck::accepted
             : FieldCheck::full_reader;
}

// ---- many fields of one line at once ----

// Byte masks of up to 128 columns, bit i for column i.
__extension__ typedef unsigned __int128 Columns;
constexpr int kMostColumns = 128;

struct ColumnClasses {
  Columns allowed = 0;  // digits, blanks, signs, and points in a real field
  Columns digits = 0;
  Columns points = 0;
  Columns signs = 0;
  Columns lead = 0;     // blanks and zeros: what may stand before a sign
  Columns letters = 0;  // E: the exponent letter of a real field
};

struct ChunkClasses {
  std::uint32_t allowed, digits, points, signs, lead, letters;
};

constexpr int kChunk = 16;

#if defined(__SSE2__)
ChunkClasses classify_chunk(const char* p, bool real) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
  const __m128i blank =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
  const __m128i zero = _mm_cmpeq_epi8(v, _mm_set1_epi8('0'));
  const __m128i point = _mm_cmpeq_epi8(v, _mm_set1_epi8('.'));
  const __m128i sign =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('+')), _mm_cmpeq_epi8(v, _mm_set1_epi8('-')));
  __m128i allowed = _mm_or_si128(_mm_or_si128(digit, blank), sign);
  if (real) allowed = _mm_or_si128(allowed, point);
  const auto bits = [](__m128i m) { return static_cast<std::uint32_t>(_mm_movemask_epi8(m)); };
  return {bits(allowed), bits(digit), bits(point), bits(sign), bits(_mm_or_si128(blank, zero)),
          bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('E')))};
}
#else
ChunkClasses classify_chunk(const char* p, bool real) {
  ChunkClasses classes{0, 0, 0, 0, 0, 0};
  for (int i = 0; i < kChunk; ++i) {
    const char c = p[i];
    const std::uint32_t bit = std::uint32_t{1} << i;
    const bool digit = is_digit(c);
    const bool blank = is_blank(c);
    if (digit || blank || is_sign(c) || (real && c == '.')) classes.allowed |= bit;
    if (digit) classes.digits |= bit;
    if (c == '.') classes.points |= bit;
    if (is_sign(c)) classes.signs |= bit;
    if (blank || c == '0') classes.lead |= bit;
    if (c == 'E') classes.letters |= bit;
  }
  return classes;
}
#endif

// Columns [0, n), 0 < n <= kMostColumns.
Columns first_columns(int n) { return n == kMostColumns ? ~Columns{0} : (Columns{1} << n) - 1; }

Columns columns_of(const std::uint16_t (&chunks)[kMostColumns / kChunk]) {
  std::uint64_t halves[2];
  std::memcpy(halves, chunks, sizeof halves);
  return Columns{halves[0]} | Columns{halves[1]} << 64;
}

// The classes of columns [0, n) of `at`, 0 < n <= kMostColumns; columns from n on are allowed
// and in no class. Reads no byte from `at + n` on.
ColumnClasses classify_columns(const char* at, int n, bool real) {
  constexpr int kChunks = kMostColumns / kChunk;
  std::uint16_t allowed[kChunks] = {}, digits[kChunks] = {}, points[kChunks] = {},
                signs[kChunks] = {}, lead[kChunks] = {}, letters[kChunks] = {};
  const int whole = n / kChunk;
  for (int k = 0; k <= whole && k < kChunks; ++k) {
    const char* chunk = at + k * kChunk;
    char padded[kChunk];
    int shift = 0;  // the columns of the chunk that lie before it
    if (k == whole) {  // the last columns, short of a chunk
      if (n % kChunk == 0) break;
      if (n > kChunk) {
        // The chunk that ends with the last column, its columns already seen shifted out.
        shift = kChunk - n % kChunk;
        chunk = at + n - kChunk;
      } else {
        std::memset(padded, ' ', sizeof padded);
        std::memcpy(padded, chunk, static_cast<std::size_t>(n % kChunk));
        chunk = padded;
      }
    }
    const ChunkClasses c = classify_chunk(chunk, real);
    allowed[k] = static_cast<std::uint16_t>(c.allowed >> shift);
    digits[k] = static_cast<std::uint16_t>(c.digits >> shift);
    points[k] = static_cast<std::uint16_t>(c.points >> shift);
    signs[k] = static_cast<std::uint16_t>(c.signs >> shift);
    lead[k] = static_cast<std::uint16_t>(c.lead >> shift);
    letters[k] = static_cast<std::uint16_t>(c.letters >> shift);
  }
  const Columns used = first_columns(n);
  ColumnClasses classes;
  classes.allowed = (columns_of(allowed) & used) | ~used;
  classes.digits = columns_of(digits) & used;
  classes.points = columns_of(points) & used;
  classes.signs = columns_of(signs) & used;
  classes.lead = columns_of(lead) & used;
  classes.letters = columns_of(letters) & used;
  return classes;
}

int lowest_column(Columns bits) {
  const auto low = static_cast<std::uint64_t>(bits);
  return low != 0 ? std::countr_zero(low)
                  : 64 + std::countr_zero(static_cast<std::uint64_t>(bits >> 64));
}

bool at_most_one(Columns bits) { return (bits & (bits - 1)) == 0; }

// The first column of every field of `width`, as far as 128 columns go.
struct FieldStarts {
  Columns of_width[kMostColumns + 1] = {};
  constexpr FieldStarts() {
    for (int width = 1; width <= kMostColumns; ++width) {
      for (int at = 0; at < kMostColumns; at += width) of_width[width] |= Columns{1} << at;
    }
  }
};
constexpr FieldStarts kFieldStarts;

// Columns [first, last) of each of `count` fields of `width`, 0 <= first < last <= width.
Columns in_every_field(int first, int last, int width, int count) {
  const Columns starts = kFieldStarts.of_width[width];
  return ((starts << last) - (starts << first)) & first_columns(width * count);
}
Columns in_every_field(int column, int width, int count) {
  return (kFieldStarts.of_width[width] << column) & first_columns(width * count);
}

// Whether no field holds two points.
bool points_apart(Columns points, int width, int count) {
  if (points == 0) return true;
  // Commonly every field has its point in the same column (then the first field has one).
  if (const int first = lowest_column(points);
      first < width && points == in_every_field(first, width, count)) {
    return true;
  }
  const Columns field = (Columns{1} << width) - 1;
  for (int i = 0; i < count; ++i) {
    if (!at_most_one(points & (field << (i * width)))) return false;
  }
  return true;
}

// Whether only blanks and zeros stand before each of the signs in its field.
bool signs_lead(Columns signs, Columns lead, int width) {
  for (; signs != 0; signs &= signs - 1) {
    const int at = lowest_column(signs);
    const Columns before = (Columns{1} << at) - (Columns{1} << (at - at % width));
    if ((before & ~lead) != 0) return false;
  }
  return true;
}

// Real fields with an exponent, in the shape writers give them: in every field the letter E
// in one column, at most one point before it, a digit in the last column, and one sign at most
// in the mantissa and one right after the E. The exponents must be small enough.
bool exponents_in_shape(const char* at, const ColumnClasses& classes, int width, int count) {
  const int letter = lowest_column(classes.letters) % width;
  if (letter > width - 2) return false;
  if (classes.letters != in_every_field(letter, width, count)) return false;
  const Columns last = in_every_field(width - 1, width, count);
  if ((classes.digits & last) != last) return false;
  if ((classes.points & in_every_field(letter + 1, width, width, count)) != 0) return false;
  const Columns exponent_signs = in_every_field(letter + 1, width, count);
  if (!signs_lead(classes.signs & ~exponent_signs, classes.lead, width)) return false;
  // The value lies below 10^(letter + exponent): `letter` columns hold the whole digits at most.
  const int places = width - 1 - letter;
  const bool signed_exponents = (classes.signs & exponent_signs) == exponent_signs;
  if (places == 1 || (signed_exponents && places == 2)) return letter + 9 <= kSafeRealDigits;
  if (signed_exponents && places == 3) {
    // E, a sign, a digit or a blank (a sign or a point there is refused above), a digit.
    for (int i = 0; i < count; ++i) {
      const char* e = at + static_cast<std::ptrdiff_t>(i) * width + letter;
      const int exponent = (is_digit(e[2]) ? (e[2] - '0') * 10 : 0) + (e[3] - '0');
      if (e[1] == '+' && letter + exponent > kSafeRealDigits) return false;
    }
    return true;  // a negative exponent keeps the value below 10^letter
  }
  for (int i = 0; i < count; ++i) {
    const char* field = at + static_cast<std::ptrdiff_t>(i) * width;
    int exponent = 0;
    if (!exponent_of(field + letter, field + width, exponent)) return false;
    if (letter + exponent > kSafeRealDigits) return false;
  }
  return true;
}

// The commonest lines first: whether columns [0, n) of `at` hold only digits, blanks and, in a
// real field (Real), points (whose columns are then set in `points`). Reads no byte from `at + n`
// on.
#if defined(__SSE2__)
// Whether the chunk holds only digits, blanks and, when real, points: all of `allowed` stays
// set; the points' columns in *points.
template <bool Real>
void plain_chunk(__m128i v, __m128i& allowed, unsigned* points) {
  const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
  const __m128i blank =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
  __m128i plain = _mm_or_si128(digit, blank);
  if constexpr (Real) {
    const __m128i point = _mm_cmpeq_epi8(v, _mm_set1_epi8('.'));
    plain = _mm_or_si128(plain, point);
    *points = static_cast<unsigned>(_mm_movemask_epi8(point));
  }
  allowed = _mm_and_si128(allowed, plain);
}

template <bool Real>
bool plain_columns(const char* at, int n, Columns& points) {
  constexpr int kChunks = kMostColumns / kChunk;
  std::uint16_t point_bits[kChunks] = {};
  __m128i allowed = _mm_set1_epi8(-1);
  const int whole = n / kChunk;
  unsigned bits = 0;
  for (int k = 0; k < whole; ++k) {
    plain_chunk<Real>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k * kChunk)), allowed,
                      &bits);
    point_bits[k] = static_cast<std::uint16_t>(bits);
  }
  if (const int rest = n - whole * kChunk; rest > 0) {  // the last columns, short of a chunk
    __m128i last;
    int shift = 0;  // the columns of the chunk already seen: allowed, and shifted out
    if (whole > 0) {
      last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + n - kChunk));
      shift = kChunk - rest;
    } else {
      char padded[kChunk];
      std::memset(padded, ' ', sizeof padded);
      std::memcpy(padded, at, static_cast<std::size_t>(rest));
      last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(padded));
    }
    plain_chunk<Real>(last, allowed, &bits);
    point_bits[whole] = static_cast<std::uint16_t>(bits >> shift);
  }
  if (_mm_movemask_epi8(allowed) != 0xFFFF) return false;
  points = Real ? columns_of(point_bits) : 0;
  return true;
}
#else
template <bool Real>
bool plain_columns(const char* at, int n, Columns& points) {
  points = 0;
  for (int i = 0; i < n; ++i) {
    const char c = at[i];
    if (Real && c == '.') {
      points |= Columns{1} << i;
    } else if (!is_digit(c) && !is_blank(c)) {
      return false;
    }
  }
  return true;
}
#endif

// The line check of fields narrow enough that their digits alone cannot make them fail.
bool check_columns(const char* at, InputEdit edit, int width, int count, bool exponent_form) {
  const bool real = edit == InputEdit::real;
  Columns plain_points = 0;
  const bool plain = !exponent_form && (real ? plain_columns<true>(at, width * count, plain_points)
                                             : plain_columns<false>(at, width * count, plain_points));
  if (plain) {
    return points_apart(plain_points, width, count);
  }
  const ColumnClasses classes = classify_columns(at, width * count, real);
  const Columns refused = ~classes.allowed;
  if (refused != 0) {
    return real && refused == classes.letters && points_apart(classes.points, width, count) &&
           exponents_in_shape(at, classes, width, count);
  }
  return (!real || points_apart(classes.points, width, count)) &&
         signs_lead(classes.signs, classes.lead, width);
}

}  // namespace

FieldCheck check_field(const char* first, const char* last, InputEdit edit) {
  switch (edit) {
    case InputEdit::integer: return check_integer(first, last);
    case InputEdit::real: return check_real(first, last);
    case InputEdit::hex:
    case InputEdit::text: break;
  }
  return FieldCheck::full_reader;
}

FieldCheck quick_real_value(const char* first, const char* last, int decimals, float& value) {
  constexpr std::ptrdiff_t kMostDigits = 9;  // the digits fit in 32 bits
  constexpr std::uint32_t kExact = std::uint32_t{1} << 24;  // exact in single precision
  constexpr int kMostDecimals = 10;
  static constexpr float kPowers[] = {1e0F, 1e1F, 1e2F, 1e3F, 1e4F, 1e5F,
                                      1e6F, 1e7F, 1e8F, 1e9F, 1e10F};
  const char* p = first;
  while (p < last && is_blank(*p)) ++p;
  const bool negative = p < last && *p == '-';
  if (p < last && is_sign(*p)) ++p;
  std::uint32_t mantissa = 0;
  const char* digits = p;
  const auto take_digits = [&] {
    for (; p < last && is_digit(*p); ++p) {
      mantissa = mantissa * 10 + static_cast<std::uint32_t>(*p - '0');
    }
  };
  take_digits();
  std::ptrdiff_t count = p - digits;
  int places = decimals;
  if (p < last && *p == '.') {
    const char* fraction = ++p;
    take_digits();
    places = static_cast<int>(p - fraction);
    count += p - fraction;
  }
  while (p < last && is_blank(*p)) ++p;
  if (p != last || count > kMostDigits || mantissa >= kExact || places > kMostDecimals ||
      places < 0) {
    return FieldCheck::full_reader;
  }
  // One correctly rounded division of exact operands, as the field reader does it.
  const float magnitude = mantissa == 0 ? 0.0F : static_cast<float>(mantissa) / kPowers[places];
  value = negative ? -magnitude : magnitude;
  return FieldCheck::accepted;
}

bool check_fields(const char* at, const char* line_end, InputEdit edit, int width, int count,
                  bool exponent_form) {
  if (count <= 0) return true;
  if (width <= 0 || (edit != InputEdit::integer && edit != InputEdit::real)) return false;
  const std::ptrdiff_t columns = std::ptrdiff_t{width} * count;
  if (line_end - at < columns) return false;
  const int narrow = edit == InputEdit::integer ? kSafeIntegerDigits : kSafeRealDigits;
  if (columns <= kMostColumns && width <= narrow &&
      check_columns(at, edit, width, count, exponent_form)) {
    return true;
  }
  for (int i = 0; i < count; ++i) {
    const char* first = at + std::ptrdiff_t{width} * i;
    const char* last = first + width;
    for (const char* p = first; p < last; ++p) {
      if (*p == ',' || *p == '\r') return false;
    }
    if (check_field(first, last, edit) != FieldCheck::accepted) return false;
  }
  return true;
}

}  // namespace saotables
