// Fuzz target 7: a read step of one numeric descriptor on one line, against the field reader
// taken field by field. The read step may take runs of fields at once through the quick check;
// its values and its first error (number and column) must be the field reader's. And the runs
// converted many at a time (sao/field_runs.hpp) on the same line: the vector path and the
// plain one accept the same runs, with the field reader's values bit for bit.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/run_error.hpp"
#include "fuzz_targets.hpp"
#include "input/input_source.hpp"
#include "sao/field_runs.hpp"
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

char kind_of(std::int16_t) { return 'I'; }
char kind_of(float) { return 'F'; }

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

// The line's first `count` fields of `width` (as many as it holds) by both paths of a run
// routine, against the field reader's values.
template <typename Value, typename Run>
void compare_run(std::string_view line, int width, int count, Run vector_run, Run plain_run) {
  count = std::min<int>(count, static_cast<int>(line.size()) / width);
  const std::string fields(line.substr(0, static_cast<std::size_t>(count * width)));
  std::array<Value, kMostFields> by_vector{};
  std::array<Value, kMostFields> by_plain{};
  const bool vector_accepts = vector_run(fields.data(), width, count, by_vector.data());
  const bool plain_accepts = plain_run(fields.data(), width, count, by_plain.data());
  if (vector_accepts != plain_accepts) std::abort();
  if (!plain_accepts) return;
  for (int i = 0; i < count; ++i) {
    const char* first = fields.data() + i * width;
    Value value{};
    if (field_value(kind_of(Value{}), first, first + width, 0, value) != 0) std::abort();
    const auto at = static_cast<std::size_t>(i);
    if (std::memcmp(&value, &by_vector[at], sizeof value) != 0 ||
        std::memcmp(&value, &by_plain[at], sizeof value) != 0) {
      std::abort();
    }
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
    compare_run<std::int16_t>(line, 1 + width % 3, count, integer_run_values,
                              integer_run_values_scalar);
  } else {
    compare<float>(line, kind, width, decimals, count, stored);
    compare_run<float>(line, width % 2 == 0 ? 8 : width, count, real_run_values,
                       real_run_values_scalar);
  }
  return 0;
}

}  // namespace saotables::fuzz
