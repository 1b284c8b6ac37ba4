// Small facts of XML text the SAO-XML reader's rooms share: its blanks, UTF-8 continuation bytes,
// and an attribute's value as a report shows it.
#pragma once

#include <string>
#include <string_view>

namespace saotables {

inline bool is_xml_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The text without the blanks around it.
inline std::string_view xml_trimmed(std::string_view text) {
  while (!text.empty() && is_xml_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_xml_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Up to 40 bytes of an attribute's value in double quotes for a report, not cut inside a UTF-8
// character ("..." after the quote's end when cut).
std::string quoted(std::string_view value);

}  // namespace saotables
