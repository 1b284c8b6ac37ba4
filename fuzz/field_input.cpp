// Fuzz target 1: fixed-column read steps of one edit kind and width, and console answers.
#include <array>
#include <cstdint>
#include <string>

#include "core/run_error.hpp"
#include "fuzz_targets.hpp"
#include "input/input_source.hpp"
#include "sao/formatted_read.hpp"
#include "sao/free_form_read.hpp"
#include "sao/input_format.hpp"
#include "scratch_files.hpp"

namespace saotables::fuzz {

namespace {

constexpr std::size_t kSettings = 4;  // bytes that choose the format
constexpr int kMostSteps = 10000;     // more than any input here has lines

// "<repeat><letter><width>[.<decimals>[E<e>]]" from the first bytes, or "A" for a text
// item as long as its item.
std::string notation_of(const std::uint8_t* settings, InputEdit* edit) {
  const int kind = settings[0] % 6;
  const int repeat = 1 + settings[1] % 16;
  const int width = 1 + settings[2] % 24;
  const int decimals = settings[3] % 12;
  const std::string count = std::to_string(repeat);
  switch (kind) {
    case 0:
      *edit = InputEdit::integer;
      return count + "I" + std::to_string(width);
    case 1:
      *edit = InputEdit::real;
      return count + "F" + std::to_string(width) + "." + std::to_string(decimals);
    case 2:
      *edit = InputEdit::real;
      return count + "E" + std::to_string(width) + "." + std::to_string(decimals) + "E2";
    case 3:
      *edit = InputEdit::hex;
      return count + "Z" + std::to_string(width);
    case 4:
      *edit = InputEdit::text;
      return count + "A" + std::to_string(width);
    default:
      *edit = InputEdit::text;
      return "A";
  }
}

// Read steps until the end of the data or the first reported failure.
void read_fields(std::string_view bytes, const std::uint8_t* settings) {
  InputEdit edit = InputEdit::integer;
  const InputFormat format = parse_input_format(notation_of(settings, &edit));
  const int count = 1 + settings[1] % 40;  // may be more than the items: the rest is checked
  InputSource source = make_memory_source(bytes, "FUZZ.SAO");
  std::array<std::int16_t, 16> integers{};
  std::array<float, 16> reals{};
  std::array<char, 16 * 24> text{};
  const int item_length = 1 + settings[2] % 24;
  try {
    for (int step = 0; step < kMostSteps; ++step) {
      ReadResult result = ReadResult::complete;
      switch (edit) {
        case InputEdit::integer:
        case InputEdit::hex:
          result = read_formatted(source, format, integers, count);
          break;
        case InputEdit::real:
          result = read_formatted(source, format, reals, count);
          break;
        case InputEdit::text:
          result = read_formatted(source, format, text, item_length, count);
          break;
      }
      if (result == ReadResult::end_of_file) break;
    }
  } catch (const RunError&) {
    // a reported failure ends the input correctly
  }
}

// The same bytes typed as answers at the console, read as integers until they end.
void read_answers(std::string_view bytes) {
  InputSource console = make_memory_source(bytes, "CON", SourceKind::console);
  std::int16_t previous = 0;
  try {
    for (int step = 0; step < kMostSteps; ++step) {
      previous = read_free_form_integer(console, previous);
    }
  } catch (const RunError&) {
    // F6501 at the end of the answers, or a reported failure
  }
}

}  // namespace

int field_input(const std::uint8_t* data, std::size_t size) {
  if (size < kSettings) return 0;
  const std::string_view bytes = as_text(data + kSettings, size - kSettings);
  read_fields(bytes, data);
  read_answers(bytes);
  return 0;
}

}  // namespace saotables::fuzz
