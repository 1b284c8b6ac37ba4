/*
 * Builds the month's JSON from its description and tables and hands it to a callback in pieces.
 * The month's own members are dumped first, ending in an empty array that is cut open after its
 * bracket; each characteristic is then built, dumped and dropped before the next, and the closing
 * brackets follow. The cut works because the ordered JSON type keeps members in the order they
 * were inserted. The one-text form runs the same writer and joins the pieces.
 */
#include "export/json_export.hpp"

#include <nlohmann/json.hpp>
#include <string_view>

#include "export/characteristic_labels.hpp"
#include "export/text_escape.hpp"

namespace saotables {

namespace {

using Json = nlohmann::ordered_json;

// value / 10^decimals: an integer for 0 decimals, else the double nearest to that decimal,
// which the writer prints as that decimal.
Json scaled(std::int32_t value, int decimals) {
  if (decimals <= 0) return value;
  double divisor = 1.0;
  for (int i = 0; i < decimals; ++i) divisor *= 10.0;
  // One division by an exact power of ten rounds just once: 123 with 1 decimal becomes 123 / 10.0,
  // which prints as 12.3. Multiplying by 0.1 could print stray digits.
  return static_cast<double>(value) / divisor;
}

// An empty array with room for n elements.
Json array_of(std::size_t n) {
  // The JSON type has no reserve of its own, so the room is made in the vector beneath it.
  Json array = Json::array();
  array.get_ref<Json::array_t&>().reserve(n);
  return array;
}

// Tenths back to degrees: -423 gives -42.3, and an absent position gives null rather than 0, which
// would be a real place.
Json tenths(const std::optional<std::int64_t>& value) {
  if (!value) return nullptr;
  return static_cast<double>(*value) / 10.0;
}

// Days count from 1 in the cells but from 0 in the JSON arrays, so values[0][5] is day 1 at hour
// 5. The value and letter arrays always get the same shape.
Json characteristic_json(int k, const CharacteristicMonth& month, int days) {
  const CharacteristicLabel& label = characteristic_labels()[k];
  Json values = array_of(static_cast<std::size_t>(days));
  Json letters = array_of(static_cast<std::size_t>(days));
  for (int day = 1; day <= days; ++day) {
    Json day_values = array_of(kHours);
    Json day_letters = array_of(kHours);
    for (int h = 0; h < kHours; ++h) {
      const DayCell& cell = month.cells[day][h];
      if (cell.shown) {
        day_values.push_back(scaled(cell.value, label.decimals));
        // The letter is a raw char that need not be valid UTF-8 by itself, and dump() throws on
        // invalid UTF-8, hence clean_text.
        day_letters.push_back(clean_text(std::string{'/', cell.letter}));
      } else {
        // A blank cell still takes its place in both arrays; skipping it would shift the later
        // hours.
        day_values.push_back(nullptr);
        day_letters.push_back(nullptr);
      }
    }
    values.push_back(std::move(day_values));
    letters.push_back(std::move(day_letters));
  }
  Json statistics = Json::object();
  for (const StatisticsName& key : kStatisticsNames) {
    Json hours = array_of(kHours);
    for (int h = 0; h < kHours; ++h) {
      const std::optional<std::int16_t> value = statistic_at(month, key.row, h);
      if (!value) {
        hours.push_back(nullptr);
      } else if (key.row == kCount) {
        // A count is not in the characteristic's unit: scaled with 1 decimal, 28 values would read
        // 2.8.
        hours.push_back(*value);
      } else {
        hours.push_back(scaled(*value, label.decimals));
      }
    }
    statistics[std::string(key.key)] = std::move(hours);
  }
  Json entry = Json::object();
  entry["name"] = label.name;
  entry["unit"] = label.unit;
  entry["table_unit"] = label.table_unit;
  entry["plot"] = label.file_stem + ".svg";
  entry["values"] = std::move(values);
  entry["letters"] = std::move(letters);
  entry["statistics"] = std::move(statistics);
  entry["statistics_letters"] = std::string{'/', statistics_letter(month.slash_free)};
  return entry;
}

}  // namespace

void write_month_json(const MonthDescription& description, const MonthTables& tables,
                      const std::function<void(std::string_view)>& write) {
  Json month = Json::object();
  month["station"] = description.station;
  month["system"] = description.system;
  // Scaling and editing are left out altogether when not given, unlike the position, which is then
  // null.
  if (!description.scaling.empty()) month["scaling"] = description.scaling;
  if (!description.editing.empty()) month["editing"] = description.editing;
  month["year"] = description.year;
  month["month"] = description.month;
  month["days"] = description.days;
  month["latitude"] = tenths(description.latitude_tenths);
  month["longitude"] = tenths(description.longitude_tenths);
  Json filed = Json::array();
  for (int day = 1; day <= description.days; ++day) {
    filed.push_back(description.soundings_filed[day]);
  }
  month["soundings_filed"] = std::move(filed);
  // A list of pairs that each begin with a text becomes an object, not an array of arrays.
  month["soundings_left_out"] = {
      {"mixed_months", description.left_out.mixed_months},
      {"crowded_days", description.left_out.crowded_days},
      {"unusable_time_stamps", description.left_out.unusable_time_stamps},
      {"past_last_day", description.left_out.past_last_day},
  };
  month["repeated_time_stamps"] = description.repeated_time_stamps;
  // The characteristics, the last member, go into the empty array the month's own members end
  // with, one after the other as each is made. Every text went through clean_text: valid UTF-8,
  // nothing for the writer to refuse.
  month["characteristics"] = Json::array();
  const std::string head = month.dump();
  constexpr std::string_view kEmptyLast = "[]}";
  // The head ends with "[]}", so its length less 3 plus 1 drops just the last two characters. A
  // member added after the characteristics would break this.
  write(std::string_view(head).substr(0, head.size() - kEmptyLast.size() + 1));  // up to "["
  for (int k = 1; k <= kCharacteristics; ++k) {
    if (k > 1) write(",");
    write(characteristic_json(k, tables.characteristics[k], tables.days).dump());
  }
  // Puts back the two characters cut from the head, then ends the line.
  write("]}\n");
}

std::string month_json(const MonthDescription& description, const MonthTables& tables) {
  std::string json;
  write_month_json(description, tables, [&json](std::string_view part) { json += part; });
  return json;
}

}  // namespace saotables
