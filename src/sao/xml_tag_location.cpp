#include "sao/xml_tag_location.hpp"

#include <cstddef>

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

}  // namespace

std::string tag_location(std::string_view document, const xmlParserInput& input,
                         std::string_view attribute) {
  Place place{input.line, input.col};
  const char* base = reinterpret_cast<const char*>(input.base);
  const char* cur = reinterpret_cast<const char*>(input.cur);
  const char* tag = cur;
  while (tag > base && *(tag - 1) != '<') --tag;
  if (tag == base) return field_location(document, place.line, place.column);
  --tag;
  // Back from the current place to the tag's "<": its line, and its column where its line start is
  // in the buffer.
  long newlines = 0;
  for (const char* p = tag; p < cur; ++p) newlines += *p == '\n' ? 1 : 0;
  place.line -= newlines;
  if (newlines == 0) {
    for (const char* p = tag; p < cur; ++p) place.column -= is_continuation(*p) ? 0 : 1;
  } else {
    const char* line_start = tag;
    while (line_start > base && *(line_start - 1) != '\n') --line_start;
    place.column = 1;
    for (const char* p = line_start; p < tag; ++p) place.column += is_continuation(*p) ? 0 : 1;
  }
  if (!attribute.empty()) {
    place =
        value_place(std::string_view(tag, static_cast<std::size_t>(cur - tag)), attribute, place);
  }
  return field_location(document, place.line, place.column);
}

}  // namespace saotables
