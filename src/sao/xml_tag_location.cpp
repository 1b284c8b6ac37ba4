#include "sao/xml_tag_location.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/run_error.hpp"
#include "sao/xml_text.hpp"

namespace saotables {

namespace {

struct Place {
  long line;
  long column;
  // Moves past one byte of the text.
  void pass(char c) {
    if (c == '\n') {
      ++line;
      column = 1;
    } else if (!is_continuation(c)) {
      ++column;
    }
  }
};

// Where the value of `attribute` starts in the tag `text` that starts at `place`: forward through
// the tag, outside the quoted values, to the character after the value's quote.
Place value_place(std::string_view text, std::string_view attribute, Place place) {
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (i > 0 && is_xml_blank(text[i - 1]) &&
               text.substr(i, attribute.size()) == attribute) {
      std::size_t at = i + attribute.size();
      while (at < text.size() && is_xml_blank(text[at])) ++at;
      if (at < text.size() && text[at] == '=') {
        ++at;
        while (at < text.size() && is_xml_blank(text[at])) ++at;
        for (std::size_t j = i; j <= at && j < text.size(); ++j) place.pass(text[j]);
        return place;
      }
    }
    place.pass(c);
  }
  return place;
}

// The characters of the bytes: all but UTF-8 continuation bytes.
long characters_in(const char* first, const char* last) {
  long count = 0;
  for (const char* p = first; p < last; ++p) count += is_continuation(*p) ? 0 : 1;
  return count;
}

// The place of `at` in the parser's buffer, told from the end of the bytes handed over, which the
// buffer's end is (the parser reads UTF-8 as it came, without converting it).
Place place_in_buffer(const xmlParserInput& input, const HandedText& handed, const char* at) {
  const char* base = reinterpret_cast<const char*>(input.base);
  const char* end = reinterpret_cast<const char*>(input.end);
  long newlines = 0;
  for (const char* p = at; p < end; ++p) newlines += *p == '\n' ? 1 : 0;
  const long line = handed.line - newlines;
  const long before = handed.characters - (handed.held_cr ? 1 : 0) - characters_in(at, end);
  const auto* line_end = static_cast<const char*>(
      at > base ? memrchr(base, '\n', static_cast<std::size_t>(at - base)) : nullptr);
  if (line_end != nullptr) return {line, 1 + characters_in(line_end + 1, at)};
  // The line starts before the bytes the parser still holds: a long one.
  if (line == handed.line) return {line, 1 + before - handed.line_start};
  const HandedText::LongLine& kept = handed.long_lines[line % HandedText::kLongLinesKept];
  if (kept.line == line) return {line, 1 + before - kept.start};
  return {line, 1 + characters_in(base, at)};
}

// The place of the tag's "<" as the parser counts it, walking back from its current place: for
// text it has converted (an encoding other than UTF-8), which the handed bytes are not.
Place place_from_parser(const xmlParserInput& input, const char* tag) {
  Place place{input.line, input.col};
  const char* base = reinterpret_cast<const char*>(input.base);
  const char* cur = reinterpret_cast<const char*>(input.cur);
  long newlines = 0;
  for (const char* p = tag; p < cur; ++p) newlines += *p == '\n' ? 1 : 0;
  place.line -= newlines;
  if (newlines == 0) {
    place.column -= characters_in(tag, cur);
  } else {
    const char* line_start = tag;
    while (line_start > base && *(line_start - 1) != '\n') --line_start;
    place.column = 1 + characters_in(line_start, tag);
  }
  return place;
}

// What HandedText::pass counts, held in locals while it counts: the stores into the long lines
// could otherwise be the counts themselves.
struct Counting {
  long lines;
  long count;
  long start;
  long run;
  HandedText::LongLine* kept;

  // A line of `bytes` bytes (without its LF) has ended.
  void end_line(long bytes) {
    if (bytes > HandedText::kShortLine) kept[lines % HandedText::kLongLinesKept] = {lines, start};
  }
};

#if defined(__SSE2__)
// The line ends and the UTF-8 continuation bytes (0x80 to 0xBF) of 64 bytes, as bit masks.
struct Masks {
  std::uint64_t ends = 0;
  std::uint64_t continuations = 0;
};

// The bit mask of the bytes of 16 equal to `byte`, or below it as signed bytes.
[[gnu::always_inline]] inline std::uint64_t equal_mask(const __m128i* bytes, __m128i byte) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(bytes), byte)));
}
[[gnu::always_inline]] inline std::uint64_t below_mask(const __m128i* bytes, __m128i byte) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(_mm_loadu_si128(bytes), byte)));
}

[[gnu::always_inline]] inline Masks masks_of(const char* bytes) {
  const __m128i newline = _mm_set1_epi8('\n');
  // As signed bytes, the continuations lie below the first lead byte.
  const __m128i first_lead = _mm_set1_epi8(static_cast<char>(0xC0));
  const auto* blocks = reinterpret_cast<const __m128i*>(bytes);
  Masks masks{equal_mask(blocks, newline) | equal_mask(blocks + 1, newline) << 16 |
                  equal_mask(blocks + 2, newline) << 32 | equal_mask(blocks + 3, newline) << 48,
              0};
  // Bytes of ASCII alone (the most common) have no continuations: their top bits tell.
  const __m128i low = _mm_or_si128(_mm_loadu_si128(blocks), _mm_loadu_si128(blocks + 1));
  const __m128i high = _mm_or_si128(_mm_loadu_si128(blocks + 2), _mm_loadu_si128(blocks + 3));
  if (_mm_movemask_epi8(_mm_or_si128(low, high)) != 0) {
    masks.continuations = below_mask(blocks, first_lead) |
                          below_mask(blocks + 1, first_lead) << 16 |
                          below_mask(blocks + 2, first_lead) << 32 |
                          below_mask(blocks + 3, first_lead) << 48;
  }
  return masks;
}

// The bits set, by the cpu's instruction or without one.
template <bool kInstruction>
[[gnu::always_inline]] inline long ones(std::uint64_t bits) {
  if constexpr (kInstruction) {
    return __builtin_popcountll(bits);
  } else {
    bits = bits - ((bits >> 1) & 0x5555555555555555U);
    bits = (bits & 0x3333333333333333U) + ((bits >> 2) & 0x3333333333333333U);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FU;
    return static_cast<long>((bits * 0x0101010101010101U) >> 56);
  }
}

// The line ends and continuations of 64 bytes with the cpu's 32-byte instructions.
[[gnu::target("avx2"), gnu::always_inline]] inline Masks wide_masks_of(const char* bytes) {
  const __m256i newline = _mm256_set1_epi8('\n');
  const __m256i first_lead = _mm256_set1_epi8(static_cast<char>(0xC0));
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
  const auto bits = [](int mask) { return std::uint64_t{static_cast<std::uint32_t>(mask)}; };
  Masks masks{bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, newline))) |
                  bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, newline))) << 32,
              0};
  // Bytes of ASCII alone (the most common) have no continuations: their top bits tell.
  if (_mm256_movemask_epi8(_mm256_or_si256(low, high)) != 0) {
    masks.continuations = bits(_mm256_movemask_epi8(_mm256_cmpgt_epi8(first_lead, low))) |
                          bits(_mm256_movemask_epi8(_mm256_cmpgt_epi8(first_lead, high))) << 32;
  }
  return masks;
}

// Counts 64 bytes of the masks given. Only the first and last line end of each 64 matter: the
// lines between are short.
template <bool kInstruction>
[[gnu::always_inline]] inline void take_block(Counting& c, const Masks& m) {
  const long continuations = m.continuations == 0 ? 0 : ones<kInstruction>(m.continuations);
  if (m.ends != 0) {
    c.end_line(c.run + __builtin_ctzll(m.ends));
    c.lines += ones<kInstruction>(m.ends);
    const int last = 63 - __builtin_clzll(m.ends);
    // The continuations up to and with the last line end.
    const std::uint64_t through = m.continuations & (~std::uint64_t{0} >> (63 - last));
    c.start = c.count + last + 1 - (through == 0 ? 0 : ones<kInstruction>(through));
    c.run = 63 - last;
  } else {
    c.run += 64;
  }
  c.count += 64 - continuations;
}

// Each counts the bytes 64 at a time, as long as 64 are left, and returns how many it counted;
// the counts are held in registers there (the stores into the long lines might be the counts).
[[gnu::target("avx2,popcnt")]] std::size_t pass_wide_blocks(Counting& counting, const char* bytes,
                                                             std::size_t size) {
  Counting c = counting;
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) take_block<true>(c, wide_masks_of(bytes + i));
  counting = c;
  return i;
}

[[gnu::target("popcnt")]] std::size_t pass_blocks_by_instruction(Counting& counting,
                                                                   const char* bytes,
                                                                   std::size_t size) {
  Counting c = counting;
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) take_block<true>(c, masks_of(bytes + i));
  counting = c;
  return i;
}

std::size_t pass_blocks_plain(Counting& counting, const char* bytes, std::size_t size) {
  Counting c = counting;
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) take_block<false>(c, masks_of(bytes + i));
  counting = c;
  return i;
}

// The widest of the three the cpu has (asked once).
std::size_t pass_blocks(Counting& counting, const char* bytes, std::size_t size) {
  static const int width = __builtin_cpu_supports("popcnt") == 0  ? 0
                           : __builtin_cpu_supports("avx2") == 0 ? 1
                                                                 : 2;
  if (width == 2) return pass_wide_blocks(counting, bytes, size);
  if (width == 1) return pass_blocks_by_instruction(counting, bytes, size);
  return pass_blocks_plain(counting, bytes, size);
}
#endif

}  // namespace

void HandedText::pass(const char* bytes, std::size_t size) {
  Counting c{line, characters, line_start, line_bytes, long_lines.get()};
  std::size_t i = 0;
#if defined(__SSE2__)
  i = pass_blocks(c, bytes, size);
#endif
  for (; i < size; ++i) {
    c.count += is_continuation(bytes[i]) ? 0 : 1;
    if (bytes[i] != '\n') {
      ++c.run;
      continue;
    }
    c.end_line(c.run);
    ++c.lines;
    c.start = c.count;
    c.run = 0;
  }
  line = c.lines;
  characters = c.count;
  line_start = c.start;
  line_bytes = c.run;
}

void HandedText::restart() {
  line = 1;
  characters = 0;
  line_start = 0;
  line_bytes = 0;
  held_cr = false;
  std::fill_n(long_lines.get(), kLongLinesKept, LongLine{});
  // The first line's start is known, whatever its length: the buffer may hold a byte order mark
  // before it, which is no character.
  long_lines[1] = {1, 0};
}

std::string tag_location(std::string_view document, const xmlParserInput& input,
                         const HandedText& handed, std::string_view attribute) {
  const char* base = reinterpret_cast<const char*>(input.base);
  const char* cur = reinterpret_cast<const char*>(input.cur);
  const char* tag = cur;
  while (tag > base && *(tag - 1) != '<') --tag;
  if (tag == base) return field_location(document, input.line, input.col);
  --tag;
  const bool converted = input.buf != nullptr && input.buf->encoder != nullptr;
  Place place = converted ? place_from_parser(input, tag) : place_in_buffer(input, handed, tag);
  if (!attribute.empty()) {
    place =
        value_place(std::string_view(tag, static_cast<std::size_t>(cur - tag)), attribute, place);
  }
  return field_location(document, place.line, place.column);
}

}  // namespace saotables
