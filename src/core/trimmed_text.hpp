// Text without the blanks around it: the answers, names and labels given in blank-filled
// fields.
#pragma once

#include <string_view>

namespace saotables {

// The text without its leading and trailing blanks; empty when it holds only blanks.
constexpr std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

}  // namespace saotables
