#include "sao/xml_tag_location.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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

#if defined(__SSE2__)
// The bits set of a 16-bit mask (without a population count instruction).
int ones(unsigned bits) {
  bits = bits - ((bits >> 1) & 0x5555U);
  bits = (bits & 0x3333U) + ((bits >> 2) & 0x3333U);
  bits = (bits + (bits >> 4)) & 0x0F0FU;
  return static_cast<int>((bits + (bits >> 8)) & 0x1FU);
}
#endif

}  // namespace

void HandedText::pass(const char* bytes, std::size_t size) {
  // Counted in locals: the stores into long_lines could otherwise be the counts themselves.
  long lines = line;
  long count = characters;
  long start = line_start;
  long run = line_bytes;
  LongLine* kept = long_lines.get();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: their line ends, and their UTF-8 continuation bytes, as bit masks.
  // Only the first and last line end of each matter: the lines between are short.
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i top_bits = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i continuation = _mm_set1_epi8(static_cast<char>(0x80));
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const auto continuations = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(block, top_bits), continuation)));
    const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, newline)));
    if (ends != 0) {
      if (run + __builtin_ctz(ends) > kShortLine) kept[lines % kLongLinesKept] = {lines, start};
      lines += ones(ends);
      const int last = 31 - __builtin_clz(ends);
      const unsigned through = (2U << last) - 1;  // the bytes up to and with the last line end
      start = count + last + 1 - (continuations == 0 ? 0 : ones(continuations & through));
      run = 15 - last;
    } else {
      run += 16;
    }
    count += 16 - (continuations == 0 ? 0 : ones(continuations));
  }
#endif
  for (; i < size; ++i) {
    count += is_continuation(bytes[i]) ? 0 : 1;
    if (bytes[i] != '\n') {
      ++run;
      continue;
    }
    if (run > kShortLine) kept[lines % kLongLinesKept] = {lines, start};
    ++lines;
    start = count;
    run = 0;
  }
  line = lines;
  characters = count;
  line_start = start;
  line_bytes = run;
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
