#include "sao/free_form_read.hpp"

#include "core/run_error.hpp"

namespace saotables {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Where a number ends: a blank, tab, comma or slash, or the end of the line's content.
bool ends_number(const char* p, const char* end) {
  return p == end || is_blank(*p) || *p == ',' || *p == '/' || *p == '\r';
}

}  // namespace

std::int16_t read_free_form_integer(InputSource& console, std::int16_t previous) {
  for (;;) {
    InputLine line;
    if (!begin_line(console, line)) {
      throw make_error(kErrorEndOfFile, "READ", console.name(), console.name());
    }
    const char* p = line.start;
    while (p < line.end && is_blank(*p)) ++p;
    if (p == line.end || *p == '\r') {  // an empty or blank line is no answer
      finish_line(console, line);
      continue;
    }
    if (*p == ',' || *p == '/') {  // no value: the answer stays as it was
      finish_line(console, line);
      return previous;
    }
    const char* number = p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int magnitude = 0;
    bool digits = false;
    for (; !ends_number(p, line.end); ++p) {
      if (*p < '0' || *p > '9') throw field_error(console, line, number, kErrorInvalidInteger);
      if (magnitude <= 32768) magnitude = magnitude * 10 + (*p - '0');
      digits = true;
    }
    if (!digits) throw field_error(console, line, number, kErrorInvalidInteger);
    const int value = negative ? -magnitude : magnitude;
    if (value < -32768 || value > 32767) {
      throw field_error(console, line, number, kErrorIntegerOverflow);
    }
    finish_line(console, line);
    return static_cast<std::int16_t>(value);
  }
}

}  // namespace saotables
