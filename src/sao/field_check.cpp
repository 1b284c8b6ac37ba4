#include "sao/field_check.hpp"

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
  Columns points = 0;
  Columns signs = 0;
  Columns lead = 0;     // blanks and zeros: what may stand before a sign
};

struct ChunkClasses {
  std::uint32_t allowed, points, signs, lead;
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
  return {static_cast<std::uint32_t>(_mm_movemask_epi8(allowed)),
          static_cast<std::uint32_t>(_mm_movemask_epi8(point)),
          static_cast<std::uint32_t>(_mm_movemask_epi8(sign)),
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(blank, zero)))};
}
#else
ChunkClasses classify_chunk(const char* p, bool real) {
  ChunkClasses classes{0, 0, 0, 0};
  for (int i = 0; i < kChunk; ++i) {
    const char c = p[i];
    const std::uint32_t bit = std::uint32_t{1} << i;
    const bool digit = is_digit(c);
    const bool blank = is_blank(c);
    if (digit || blank || is_sign(c) || (real && c == '.')) classes.allowed |= bit;
    if (c == '.') classes.points |= bit;
    if (is_sign(c)) classes.signs |= bit;
    if (blank || c == '0') classes.lead |= bit;
  }
  return classes;
}
#endif

void add_chunk(ColumnClasses& classes, const ChunkClasses& chunk, int at) {
  classes.allowed |= Columns{chunk.allowed} << at;
  classes.points |= Columns{chunk.points} << at;
  classes.signs |= Columns{chunk.signs} << at;
  classes.lead |= Columns{chunk.lead} << at;
}

// The classes of columns [0, n) of `at`, 0 < n <= kMostColumns; columns from n on are clear.
ColumnClasses classify_columns(const char* at, int n, bool real) {
  ColumnClasses classes;
  if (n < kChunk) {
    char padded[kChunk];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, at, static_cast<std::size_t>(n));
    add_chunk(classes, classify_chunk(padded, real), 0);
  } else {
    // Chunks of 16 columns; the last one ends at column n and may overlap the one before.
    for (int offset = 0;; offset += kChunk) {
      const int start = offset + kChunk <= n ? offset : n - kChunk;
      add_chunk(classes, classify_chunk(at + start, real), start);
      if (start + kChunk >= n) break;
    }
  }
  const Columns used = n == kMostColumns ? ~Columns{0} : (Columns{1} << n) - 1;
  classes.allowed &= used;
  classes.points &= used;
  classes.signs &= used;
  classes.lead &= used;
  classes.allowed |= ~used;
  return classes;
}

bool at_most_one(Columns bits) { return (bits & (bits - 1)) == 0; }

// The line check of fields narrow enough that their digits alone cannot make them fail.
bool check_columns(const char* at, InputEdit edit, int width, int count) {
  const bool real = edit == InputEdit::real;
  const ColumnClasses classes = classify_columns(at, width * count, real);
  if (~classes.allowed != 0) return false;
  if (classes.signs == 0 && (!real || classes.points == 0)) return true;
  const Columns field = (Columns{1} << width) - 1;
  for (int i = 0; i < count; ++i) {
    const Columns mask = field << (i * width);
    if (!at_most_one(classes.points & mask)) return false;
    const Columns sign = classes.signs & mask;
    if (sign != 0 && (!at_most_one(sign) || ((sign - 1) & mask & ~classes.lead) != 0)) {
      return false;
    }
  }
  return true;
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

bool check_fields(const char* at, const char* line_end, InputEdit edit, int width, int count) {
  if (count <= 0) return true;
  if (width <= 0 || (edit != InputEdit::integer && edit != InputEdit::real)) return false;
  const std::ptrdiff_t columns = std::ptrdiff_t{width} * count;
  if (line_end - at < columns) return false;
  const int narrow = edit == InputEdit::integer ? kSafeIntegerDigits : kSafeRealDigits;
  if (columns <= kMostColumns && width <= narrow && check_columns(at, edit, width, count)) {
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
