#include "sao/xml_tag_location.hpp"

#include <cstddef>
#include <cstring>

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
  if (handed.line - line < HandedText::kLinesKept) {
    return {line, 1 + before - handed.line_starts[line % HandedText::kLinesKept]};
  }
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

}  // namespace

void HandedText::pass(const char* bytes, std::size_t size) {
  if (size == 0) return;  // nothing handed over (bytes may then be null, which memchr forbids)
  const char* end = bytes + size;
  const char* p = bytes;
  while (const auto* newline =
             static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) {
    characters += characters_in(p, newline + 1);
    ++line;
    line_starts[line % kLinesKept] = characters;
    p = newline + 1;
  }
  characters += characters_in(p, end);
}

void HandedText::restart() {
  line = 1;
  characters = 0;
  held_cr = false;
  line_starts[1] = 0;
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
