/*
 * Gathers what the exports say about a month from the store, the run's options and the station's
 * position. Raw answers, month numbers and degrees become display values, with an empty text or no
 * value standing for what was not given or cannot be read. The title and date functions then work
 * from the finished description alone, without the store.
 */
#include "export/month_description.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "export/text_escape.hpp"
#include "report/formatted_write.hpp"
#include "report/month_names.hpp"

namespace saotables {

namespace {

// The position as the page's F5.1 rounds it, in a field wide enough for any 32-bit real.
std::optional<std::int64_t> tenths_as_printed(float degrees) {
  // Parsed once, on the first call. The field width must match the array's 48 characters; the
  // largest float needs 39 digits before the point.
  static const OutputFormat format = parse_output_format("F48.1");
  std::array<char, 48> field{};
  const std::array items{real_item(degrees)};
  write_formatted(field, format, items);
  std::string_view text(field.data(), field.size());
  // The number stands at the right of its field. An all-blank field becomes empty here and is
  // turned down below for want of a point.
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  // Exactly one digit must follow the point; a field without a point holds no number.
  if (point == std::string_view::npos || point + 2 != text.size()) return std::nullopt;
  std::int64_t whole = 0;
  // With nothing before the point, as in ".5", the whole part stays 0.
  if (point > 0) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + point, whole);
    // A whole part too large for 64 bits gives no value rather than a wrong one.
    if (error != std::errc{} || end != text.data() + point) return std::nullopt;
  }
  const char tenth = text[point + 1];
  if (tenth < '0' || tenth > '9') return std::nullopt;
  const std::int64_t tenths = whole * 10 + (tenth - '0');
  // The sign is put back last because a whole part of "-0" would lose it: "-0.5" gives 0 * 10 + 5,
  // then -5.
  return negative ? -tenths : tenths;
}

// Answers count from 1: 2 of "manual", "automatic" gives "automatic". Anything outside the list
// gives "".
std::string menu_answer(std::int16_t answer, std::initializer_list<const char*> names) {
  if (answer < 1 || answer > static_cast<int>(names.size())) return "";
  return *(names.begin() + (answer - 1));
}

std::string month_name_of(int month) {
  if (month < 1 || month > 12) return "";
  const std::string_view name = kMonthNames[static_cast<std::size_t>(month)];
  // The names in the table can have leading blanks, which a title must not show.
  return std::string(name.substr(name.find_first_not_of(' ')));
}

}  // namespace

MonthDescription describe_month(const MonthStore& store, const RunOptions& options,
                                float latitude, float longitude) {
  MonthDescription description;
  description.station = display_name(options.station_name);
  description.system = display_name(options.system_name);
  description.scaling = menu_answer(options.scaling_type, {"manual", "automatic"});
  description.editing = menu_answer(options.editing_type, {"edited", "not edited", "mixed"});
  description.year = store.run_year;
  description.month = store.run_month;
  description.month_name = month_name_of(store.run_month);
  // Held to kDays because the loop below uses it to index arrays by day.
  description.days = std::clamp<int>(store.days_in_month, 0, kDays);
  description.latitude_tenths = tenths_as_printed(latitude);
  description.longitude_tenths = tenths_as_printed(longitude);
  for (int day = 1; day <= description.days; ++day) {
    description.soundings_filed[day] = store.sounding_count[day];
    // The store counts these per day; the description keeps only their sum over the month's days.
    description.left_out.crowded_days += store.lost_count[day];
  }
  description.left_out.mixed_months = store.mixed_month_count;
  description.left_out.unusable_time_stamps = store.unusable_stamp_count;
  description.left_out.past_last_day = store.past_last_day_count;
  description.repeated_time_stamps = store.repeated_count;
  return description;
}

std::string month_title(const MonthDescription& description) {
  if (description.month_name.empty()) return "no soundings";
  return description.month_name + " " + std::to_string(description.year);
}

// Nothing is checked here: month 0 comes out as "00".
std::string iso_date(const MonthDescription& description, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", description.year, description.month, day);
  return text;
}

}  // namespace saotables
