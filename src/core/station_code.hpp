// The station a sounding comes from, by its URSI code: five letters or digits, kept in capitals
// so that "ji91j" and "JI91J" are one station. No code at all is a station too: the one of the
// records that name none, written NOCODE where a name needs one.
#pragma once

#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace saotables {

constexpr std::size_t kStationCodeLength = 5;
constexpr std::string_view kNoCodeName = "NOCODE";

struct StationCode {
  std::array<char, kStationCodeLength> letters{};  // all NUL: no code
  bool empty() const { return letters[0] == '\0'; }
  friend constexpr auto operator<=>(const StationCode&, const StationCode&) = default;
};

// The code of this text: five letters or digits (either case), else nothing.
std::optional<StationCode> station_code(std::string_view text);

// The same, where NOCODE (either case) is no code at all: a station as the user names it.
std::optional<StationCode> named_station_code(std::string_view text);

// The code as names and messages give it: its five characters, NOCODE for none.
std::string station_code_text(const StationCode& code);

}  // namespace saotables
