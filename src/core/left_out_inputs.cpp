#include "core/left_out_inputs.hpp"

#include <charconv>
#include <utility>

namespace saotables {

namespace {

// Reads " <word> <number>" at the start of `text`, taking it off; false when it is not there.
bool take_numbered(std::string_view& text, std::string_view word, long& number) {
  const std::string prefix = " " + std::string(word) + " ";
  if (!text.starts_with(prefix)) return false;
  std::string_view digits = text.substr(prefix.size());
  const auto [end, problem] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (problem != std::errc() || end == digits.data()) return false;
  text.remove_prefix(prefix.size() + static_cast<std::size_t>(end - digits.data()));
  return true;
}

}  // namespace

LeftOutInput left_out_input(const RunError& error) {
  LeftOutInput input{error.file, 0, 0, error.number, error.message};
  std::string_view location = error.location;
  if (!location.starts_with(error.file)) return input;
  location.remove_prefix(error.file.size());
  long line = 0;
  long column = 0;
  if (!take_numbered(location, "line", line)) return input;
  take_numbered(location, "column", column);
  input.line = line;
  input.column = column;
  return input;
}

void add_left_out(LeftOutInputs& inputs, LeftOutInput input) {
  ++inputs.count;
  if (inputs.first.size() < kNamedLeftOut) inputs.first.push_back(std::move(input));
}

void add_left_out(LeftOutInputs& inputs, const LeftOutInputs& more) {
  for (const LeftOutInput& input : more.first) {
    if (inputs.first.size() < kNamedLeftOut) inputs.first.push_back(input);
  }
  inputs.count += more.count;
}

std::string cut_notice(std::string_view file, long line) {
  std::string text(file);
  text += " ";
  text += kCutReport;
  text += " at line " + std::to_string(line) + ": its complete records are read";
  return text;
}

std::string left_out_place(const LeftOutInput& input) {
  if (input.line <= 0) return input.file;
  return input.file + " line " + std::to_string(input.line);
}

std::string left_out_summary(const LeftOutInputs& inputs) {
  if (inputs.count == 0) return "";
  std::string text = std::to_string(inputs.count);
  text += inputs.count == 1 ? " input left out" : " inputs left out";
  text += " in part or whole";
  if (!inputs.first.empty()) text += " (first: " + left_out_place(inputs.first.front()) + ")";
  return text;
}

}  // namespace saotables
