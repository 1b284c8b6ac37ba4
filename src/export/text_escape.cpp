/*
 * Makes text fit for output in two separate stages. clean_text, which display_name calls after
 * trimming, repairs the encoding by walking the bytes and asking sequence_length at each position.
 * The append functions then escape or quote for one format and do not check UTF-8. They can work
 * byte by byte because the characters they look for are ASCII, whose bytes never occur inside a
 * longer sequence.
 */
#include "export/text_escape.hpp"

namespace saotables {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the valid UTF-8 sequence at the start of text, 0 when it is none.
std::size_t sequence_length(std::string_view text) {
  // Where char is signed, bytes from 0x80 are negative and the range tests below would fail
  // without the cast. The text must not be empty, as byte 0 is read at once; clean_text's loop
  // sees to that.
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;   // the range of the second byte, narrower after some leads
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 could only spell ASCII in two bytes, so they end in the final else, along with
  // stray continuation bytes and leads from 0xF5.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Must come before the bytes after the lead are read: a character cut off at the end of the text
  // has fewer of them.
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// CR and LF count as controls here, so cleaned text stays on one line.
bool is_control(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

}  // namespace

std::string clean_text(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = sequence_length(text);
    if (length == 0 || (length == 1 && is_control(static_cast<unsigned char>(text[0])))) {
      clean += kReplacement;
      // Drops one byte only, so reading resumes at the next possible start: 0xC3 followed by A
      // becomes U+FFFD and A, and the A is not lost.
      text.remove_prefix(1);
      continue;
    }
    clean += text.substr(0, length);
    text.remove_prefix(length);
  }
  return clean;
}

std::string display_name(std::string_view answer) {
  // The index of the last character that is not a blank, hence + 1 for the length. An empty or
  // all-blank answer gives npos and becomes an empty name.
  const std::size_t last = answer.find_last_not_of(' ');
  return clean_text(last == std::string_view::npos ? std::string_view{} : answer.substr(0, last + 1));
}

void append_markup(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        // The numeric form, because older HTML does not define the name apos.
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

void append_csv_field(std::string& out, std::string_view field) {
  const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!quoted) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    // An inner quote is written twice, so a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace saotables
