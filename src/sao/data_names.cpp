/*
 * Cuts a record's text into fixed-width lines and parses the first one of the right shape, which
 * yields both the names and the station code. What the record states itself comes first, and the
 * text is then not searched. The parsed pieces are views into the record's text, copied into
 * strings only when the names are built, so the record must outlive the search.
 */
#include "sao/data_names.hpp"

#include <algorithm>
#include <string_view>

#include "core/trimmed_text.hpp"

namespace saotables {

namespace {

constexpr std::size_t kLineLength = 120;
constexpr std::size_t kCodeLength = 5;  // a station's URSI code
// The blank is part of the prefix, so a field "NAMES X" does not match.
constexpr std::string_view kNameField = "NAME ";

bool is_code_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The station's name from a field "NAME ..." after the code, "" when there is none.
std::string_view station_name(std::string_view fields) {
  while (!fields.empty()) {
    const std::size_t comma = fields.find(',');
    const std::string_view field = trimmed(fields.substr(0, comma));
    if (field.starts_with(kNameField)) return trimmed(field.substr(kNameField.size()));
    // This was the last field: npos + 1 would wrap to 0, remove nothing and loop forever.
    if (comma == std::string_view::npos) break;
    fields.remove_prefix(comma + 1);
  }
  return {};
}

// A line of the shape "SYSTEM /CODE, ...": its system, its code and what follows the comma.
struct Group2Line {
  std::string_view system, code, fields;
};

std::optional<Group2Line> shaped_line(std::string_view line) {
  const std::size_t slash = line.find('/');
  // Room for the slash, code and comma keeps the reads below in bounds: a slash at 8 needs 15
  // characters, the comma at 14.
  if (slash == std::string_view::npos || line.size() < slash + 1 + kCodeLength + 1) {
    return std::nullopt;
  }
  const std::string_view system = trimmed(line.substr(0, slash));
  const std::string_view code = line.substr(slash + 1, kCodeLength);
  if (system.empty() || line[slash + 1 + kCodeLength] != ',' ||
      !std::all_of(code.begin(), code.end(), is_code_character)) {
    return std::nullopt;
  }
  return Group2Line{system, code, line.substr(slash + 1 + kCodeLength + 1)};
}

// The first line of group 2 of that shape, where the record has one.
std::optional<Group2Line> first_shaped_line(const SaoRecord& record) {
  const int announced =
      record.layout == SaoLayout::sao4 ? record.index[2] : std::min<int>(record.index[2], 1);
  // A negative count gives no lines.
  const int lines = std::clamp(announced, 0, kGroup2Lines);
  const std::string_view text(record.system_text.data() + 1, record.system_text.size() - 1);
  for (int i = 0; i < lines; ++i) {
    const std::string_view line = text.substr(static_cast<std::size_t>(i) * kLineLength, kLineLength);
    if (auto shaped = shaped_line(line)) return shaped;
  }
  return std::nullopt;
}

}  // namespace

std::optional<DataNames> group_2_names(const SaoRecord& record) {
  const std::optional<Group2Line> line = first_shaped_line(record);
  if (!line) return std::nullopt;
  const std::string_view name = station_name(line->fields);
  DataNames names;
  names.system = line->system;
  names.station = name.empty() ? std::string(line->code)
                               : std::string(name) + " (" + std::string(line->code) + ")";
  return names;
}

std::optional<StationCode> record_station_code(const SaoRecord& record) {
  if (!record.stated_code.empty()) return record.stated_code;
  const std::optional<Group2Line> line = first_shaped_line(record);
  if (!line) return std::nullopt;
  return station_code(line->code);
}

std::optional<DataNames> record_names(const SaoRecord& record) {
  // One stated name is enough: the other then stays empty rather than being filled from group 2.
  if (record.stated_station[0] != '\0' || record.stated_system[0] != '\0') {
    return DataNames{record.stated_station.data(), record.stated_system.data()};
  }
  return group_2_names(record);
}

}  // namespace saotables
