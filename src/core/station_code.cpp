/*
 * Turns typed text into a StationCode and back, folding letters to capitals by plain character
 * arithmetic, so that the locale plays no part.
 */
#include "core/station_code.hpp"

#include <algorithm>

namespace saotables {

std::optional<StationCode> station_code(std::string_view text) {
  if (text.size() != kStationCodeLength) return std::nullopt;
  StationCode code;
  for (std::size_t i = 0; i < kStationCodeLength; ++i) {
    const char c = text[i];
    if (c >= 'a' && c <= 'z') {
      code.letters[i] = static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      code.letters[i] = c;
    } else {
      return std::nullopt;
    }
  }
  return code;
}

std::optional<StationCode> named_station_code(std::string_view text) {
  std::optional<StationCode> code = station_code(text);
  // NOCODE has six characters, so station_code has already refused it by length and the two
  // readings cannot clash.
  if (!code && text.size() == kNoCodeName.size() &&
      std::equal(text.begin(), text.end(), kNoCodeName.begin(), [](char typed, char letter) {
        return (typed >= 'a' && typed <= 'z' ? typed - 'a' + 'A' : typed) == letter;
      })) {
    // A present but empty code, distinct from the nullopt that unusable text gives.
    code = StationCode{};
  }
  return code;
}

std::string station_code_text(const StationCode& code) {
  if (code.empty()) return std::string(kNoCodeName);
  return std::string(code.letters.data(), code.letters.size());
}

}  // namespace saotables
