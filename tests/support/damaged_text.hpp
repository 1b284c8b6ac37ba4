// Damage of the kinds files suffer, at random places, for tests that read damaged files two
// ways and compare.
#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace saotables::testing {

// Damage of the kinds files suffer: a byte changed, a line lost or doubled, a blank line put
// in, the file cut short.
inline std::string damaged(std::string text, std::mt19937& random) {
  const std::string replacements = "0123456789 .-+xE\t,\r\n";
  auto at = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };
  auto line_start = [&](std::size_t from) {
    const std::size_t lf = text.rfind('\n', from);
    return lf == std::string::npos ? 0 : lf + 1;
  };
  switch (std::uniform_int_distribution<int>(0, 4)(random)) {
    case 0:
      text[at(text.size())] = replacements[at(replacements.size())];
      break;
    case 1: {
      const std::size_t start = line_start(at(text.size()));
      const std::size_t end = text.find('\n', start);
      text.erase(start, end == std::string::npos ? std::string::npos : end - start + 1);
      break;
    }
    case 2: {
      const std::size_t start = line_start(at(text.size()));
      const std::size_t end = text.find('\n', start);
      text.insert(start, text.substr(start, end == std::string::npos ? std::string::npos
                                                                     : end - start + 1));
      break;
    }
    case 3:
      text.insert(line_start(at(text.size())), "\n");
      break;
    default:
      text.resize(at(text.size()));
      break;
  }
  return text;
}

}  // namespace saotables::testing
