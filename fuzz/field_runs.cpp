// Fuzz target 7: a read step of one numeric descriptor on one line, against the field reader
// taken field by field. The read step may take runs of fields at once through the quick check;
// its values and its first error (number and column) must be the field reader's.
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/run_error.hpp"
#include "fuzz_targets.hpp"
#include "input/input_source.hpp"
#include "sao/field_values.hpp"
#include "sao/formatted_read.hpp"
#include "sao/input_format.hpp"
#include "scratch_files.hpp"

namespace saotables::fuzz {

namespace {

constexpr std::size_t kSettings = 4;
constexpr int kMostFields = 40;

// What the field reader makes of the line: the values of the first `stored` fields, or the
// first error with its column.
template <typename Value>
struct Expected {
  std::array<Value, kMostFields> values{};
  int error = 0;
  long column = 0;
};

// One field's value by the field reader, for the edit kind.
int field_value(char kind, const char* first, const char* last, int, std::int16_t& value) {
  return kind == 'Z' ? hex_field_value(first, last, value)
                     : integer_field_value(first, last, value);
}
int field_value(char, const char* first, const char* last, int decimals, float& value) {
  return real_field_value(first, last, decimals, value);
}

// The fields as the read step cuts them: at most `width` characters, cut short by a CR or the
// line's end (which stay) or by a comma (which is taken).
template <typename Value>
Expected<Value> field_by_field(std::string_view line, char kind, int width, int decimals,
                               int count, int stored) {
  Expected<Value> expected;
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t stop = std::min(at + static_cast<std::size_t>(width), line.size());
    std::size_t end = at;
    while (end < stop && line[end] != '\r' && line[end] != ',') ++end;
    Value value{};
    const int error = field_value(kind, line.data() + at, line.data() + end, decimals, value);
    if (error != 0) {
      expected.error = error;
      expected.column = static_cast<long>(at) + 1;
      return expected;
    }
    if (i < stored) expected.values[static_cast<std::size_t>(i)] = value;
    at = end < stop && line[end] == ',' ? end + 1 : end;
  }
  return expected;
}

template <typename Value>
void compare(std::string_view line, char kind, int width, int decimals, int count, int stored) {
  std::string notation = std::to_string(count) + kind + std::to_string(width);
  if (kind == 'F' || kind == 'E') notation += "." + std::to_string(decimals);
  if (kind == 'E') notation += "E2";
  const InputFormat format = parse_input_format(notation);
  const Expected<Value> expected =
      field_by_field<Value>(line, kind, width, decimals, count, stored);

  std::array<Value, kMostFields> values{};
  InputSource source = make_memory_source(std::string(line) + "\n", "FUZZ.SAO");
  std::optional<RunError> error;
  try {
    read_formatted(source, format, std::span(values).first(static_cast<std::size_t>(stored)),
                   count);
  } catch (const RunError& thrown) {
    error = thrown;
  }
  if (expected.error != 0) {
    if (!error || error->number != expected.error ||
        error->location != field_location("FUZZ.SAO", 1, expected.column)) {
      std::abort();
    }
    return;
  }
  if (error) std::abort();
  if (std::memcmp(values.data(), expected.values.data(),
                  sizeof(Value) * static_cast<std::size_t>(stored)) != 0) {
    std::abort();
  }
}

}  // namespace

int field_runs(const std::uint8_t* data, std::size_t size) {
  if (size < kSettings) return 0;
  static constexpr char kKinds[] = {'I', 'F', 'E', 'Z'};
  const char kind = kKinds[data[0] % 4];
  const int count = 1 + data[1] % kMostFields;
  const int width = 1 + data[2] % 16;
  const int decimals = data[3] % 10;
  const int stored = data[0] / 4 % (count + 1);
  std::string_view line = as_text(data + kSettings, size - kSettings);
  line = line.substr(0, line.find('\n'));  // one line
  if (kind == 'I' || kind == 'Z') {
    compare<std::int16_t>(line, kind, width, decimals, count, stored);
  } else {
    compare<float>(line, kind, width, decimals, count, stored);
  }
  return 0;
}

}  // namespace saotables::fuzz
