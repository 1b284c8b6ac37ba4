// Small facts of XML text the SAO-XML reader's rooms share: its blanks, UTF-8 continuation bytes,
// and an attribute's value as a report shows it.
#pragma once

#include <string>
#include <string_view>

namespace saotables {

inline bool is_xml_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Whether the NUL-ended name is `known`, which holds no NUL: compared byte by byte up to the
// first that differs, without measuring the name first.
inline bool is_name(const char* name, std::string_view known) {
  for (const char c : known) {
    if (*name++ != c) return false;
  }
  return *name == '\0';
}

// The text without the blanks around it.
std::string_view xml_trimmed(std::string_view text);

// Up to 40 bytes of an attribute's value in double quotes for a report, not cut inside a UTF-8
// character ("..." after the quote's end when cut).
std::string quoted(std::string_view value);

}  // namespace saotables
