/*
 * Puts a value in quotes for a report, shortened when long.
 */
#include "sao/xml_text.hpp"

#include <cstddef>

namespace saotables {

std::string quoted(std::string_view value) {
  constexpr std::size_t kShown = 40;
  if (value.size() > kShown) {
    // value[cut] is the first byte dropped, so a character that straddles byte 40 goes whole.
    std::size_t cut = kShown;
    while (cut > 0 && is_continuation(value[cut])) --cut;
    return "\"" + std::string(value.substr(0, cut)) + "...\"";
  }
  return "\"" + std::string(value) + "\"";
}

}  // namespace saotables
