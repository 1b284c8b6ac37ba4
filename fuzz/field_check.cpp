// Fuzz target 4: the quick field check against the field reader. The check may hand any field
// to the reader; what it accepts the reader must accept, with the same value.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fuzz_targets.hpp"
#include "sao/field_check.hpp"
#include "sao/field_values.hpp"
#include "sao/input_format.hpp"
#include "scratch_files.hpp"

namespace saotables::fuzz {

namespace {

// A broken agreement: a finding, kept by libFuzzer as a crash.
void disagree(bool broken) {
  if (broken) std::abort();
}

// Whether the reader takes the field: its value and error number.
bool reader_accepts(const char* first, const char* last, InputEdit edit, int decimals) {
  if (edit == InputEdit::integer) {
    std::int16_t value = 0;
    return integer_field_value(first, last, value) == 0;
  }
  float value = 0;
  return real_field_value(first, last, decimals, value) == 0;
}

// The field as the field scan would cut it: up to a comma, a CR or an LF.
const char* field_end(const char* first, const char* last) {
  for (const char* at = first; at < last; ++at) {
    if (*at == ',' || *at == '\r' || *at == '\n') return at;
  }
  return last;
}

}  // namespace

int field_check(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const InputEdit edit = data[0] % 2 == 0 ? InputEdit::integer : InputEdit::real;
  const int decimals = data[1] % 12;
  const std::string_view bytes = as_text(data + 2, size - 2);
  const char* first = bytes.data();
  const char* last = field_end(first, first + bytes.size());

  const bool accepted = check_field(first, last, edit) == FieldCheck::accepted;
  disagree(accepted && !reader_accepts(first, last, edit, decimals));

  if (edit == InputEdit::real) {
    float quick = 0;
    float full = 0;
    if (quick_real_value(first, last, decimals, quick) == FieldCheck::accepted) {
      disagree(real_field_value(first, last, decimals, full) != 0);
      disagree(std::memcmp(&quick, &full, sizeof quick) != 0);
    }
  }

  // A run of fields as one line holds them: accepted only when every field is.
  const int width = 1 + data[1] % 16;
  const int count = 1 + data[0] % 8;
  const char* line_end = bytes.data() + std::min(bytes.find('\n'), bytes.size());  // one line
  if (check_fields(bytes.data(), line_end, edit, width, count)) {
    for (int i = 0; i < count; ++i) {
      const char* start = bytes.data() + static_cast<std::ptrdiff_t>(i) * width;
      disagree(start + width > line_end);
      disagree(field_end(start, start + width) != start + width);
      disagree(!reader_accepts(start, start + width, edit, decimals));
    }
  }
  return 0;
}

}  // namespace saotables::fuzz
