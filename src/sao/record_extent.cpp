#include "sao/record_extent.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sao/field_check.hpp"
#include "sao/sao_reader.hpp"

namespace saotables {

namespace {

constexpr int kIndexFields = 40;  // per index line, three columns each
constexpr int kIndexWidth = 3;
constexpr std::size_t kPrefaceCode = 6;

// Past the `count`-th LF from `at` (count above 0), or nullptr when [at, end) holds fewer.
const char* past_line_ends(const char* at, const char* end, long count) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (; end - at >= 16; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Lines are long: a block holds one LF or none, mostly, so they are taken one by one.
    for (auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
         ends != 0; ends &= ends - 1) {
      if (--count == 0) return at + std::countr_zero(ends) + 1;
    }
  }
#endif
  for (; at < end; ++at) {
    if (*at == '\n' && --count == 0) return at + 1;
  }
  return nullptr;
}

// The lines of a record in the buffer, walked from its first one.
struct LineWalk {
  const char* at;   // start of line `line`
  const char* end;  // end of the buffered data
  long line = 0;

  // The LF of the current line, or nullptr when the buffer does not hold it.
  const char* line_end() const {
    return static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
  }
  // Moves to the start of line `target` (not before the current one); false when a line end
  // on the way is not in the buffer.
  bool to(long target) {
    if (target <= line) return true;
    const char* next = past_line_ends(at, end, target - line);
    if (next == nullptr) return false;
    at = next;
    line = target;
    return true;
  }
};

// Whether each of the `length` bytes at `at` is a digit or a space.
bool digits_and_spaces(const char* at, std::size_t length) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i ten = _mm_set1_epi8(10);
  const __m128i space = _mm_set1_epi8(' ');
  __m128i bad = _mm_setzero_si128();
  for (; i + 16 <= length; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
    // A digit is below 10 after '0' is taken away, compared without sign.
    const __m128i offset = _mm_sub_epi8(bytes, zero);
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_sub_epi8(ten, _mm_set1_epi8(1))), offset);
    const __m128i blank = _mm_cmpeq_epi8(bytes, space);
    bad = _mm_or_si128(bad, _mm_andnot_si128(_mm_or_si128(digit, blank), _mm_set1_epi8(-1)));
  }
  if (_mm_movemask_epi8(bad) != 0) return false;
#endif
  for (; i < length; ++i) {
    const char c = at[i];
    if (c != ' ' && (c < '0' || c > '9')) return false;
  }
  return true;
}

// The index fields of one line when each of its columns is a digit or a space (their values
// as the field reader gives them: blanks dropped); false otherwise.
bool plain_index_line(const char* at, const char* line_end, std::int16_t* values) {
  constexpr std::size_t kColumns = kIndexFields * kIndexWidth;
  if (line_end - at < static_cast<std::ptrdiff_t>(kColumns) || !digits_and_spaces(at, kColumns)) {
    return false;
  }
  for (int i = 0; i < kIndexFields; ++i, at += kIndexWidth) {
    int value = 0;
    for (int k = 0; k < kIndexWidth; ++k) {
      const bool digit = at[k] != ' ';
      value = value * (digit ? 10 : 1) + (digit ? at[k] - '0' : 0);
    }
    values[i] = static_cast<std::int16_t>(value);
  }
  return true;
}

// The index fields of one line that the quick field check accepts (signs, tabs).
bool checked_index_line(const char* at, const char* line_end, std::int16_t* values) {
  if (!check_fields(at, line_end, InputEdit::integer, kIndexWidth, kIndexFields)) return false;
  for (int i = 0; i < kIndexFields; ++i) {
    values[i] = checked_integer_value(at + i * kIndexWidth, kIndexWidth);
  }
  return true;
}

}  // namespace

int values_per_line(const InputFormat& format) {
  int per_line = 0;
  for (int i = 0; i < format.count; ++i) {
    per_line += format.descriptors[static_cast<std::size_t>(i)].repeat;
  }
  return per_line;
}

long group_lines(const GroupLayout& layout, int count) {
  const int per_line = values_per_line(layout.format);
  const int values = layout.rule == ValueRule::one_text_line ? 1 : count;
  return per_line > 0 ? (values + per_line - 1) / per_line : 1;
}

std::optional<RecordExtent> buffered_record(const InputSource& source) {
  const std::string_view bytes = buffered_bytes(source);
  if (source.console() || source.end_met() || bytes.empty()) return std::nullopt;
  const char* first = bytes.data();
  LineWalk walk{first, first + bytes.size()};

  std::array<std::int16_t, kIndexEntries + 1> index{};
  for (int half = 0; half < 2; ++half) {
    const char* lf = walk.line_end();
    std::int16_t* values = &index[static_cast<std::size_t>(1 + half * kIndexFields)];
    if (lf == nullptr || (!plain_index_line(walk.at, lf, values) &&
                          !checked_index_line(walk.at, lf, values))) {
      return std::nullopt;
    }
    walk.to(walk.line + 1);
  }

  long lines = walk.line;
  if (index[1] > 0) lines += group_lines(layout_table(SaoLayout::old_layout).groups[1], index[1]);
  SaoLayout layout = SaoLayout::old_layout;
  long decider = -1;  // the line that tells an SAO-4 record, when one is looked at
  if (index[kVersionEntry] >= kFirstSao4Version && index[3] > 0) {
    decider = lines + (index[2] > 0 ? index[2] : 0);
    if (!walk.to(decider)) return std::nullopt;
    const char* lf = walk.line_end();
    if (lf == nullptr) return std::nullopt;
    std::size_t length = static_cast<std::size_t>(lf - walk.at);
    if (length > 0 && walk.at[length - 1] == '\r') --length;
    if (is_sao4_preface(std::string_view(walk.at, std::min(length, kPrefaceCode)))) {
      layout = SaoLayout::sao4;
    }
  }
  if (layout == SaoLayout::sao4) {
    for (int group = kLastSao4Group + 1; group < kVersionEntry; ++group) {
      if (index[static_cast<std::size_t>(group)] > 0) return std::nullopt;
    }
  }
  const LayoutTable& table = layout_table(layout);
  for (int group = 2; group <= table.last_group; ++group) {
    const int count = index[static_cast<std::size_t>(group)];
    const GroupLayout& group_layout = table.groups[static_cast<std::size_t>(group)];
    if (count <= 0 || group_layout.rule == ValueRule::no_layout) continue;
    lines += group_lines(group_layout, count);
  }
  if (decider >= lines || !walk.to(lines)) return std::nullopt;
  return RecordExtent{static_cast<std::size_t>(walk.at - first), lines};
}

}  // namespace saotables
