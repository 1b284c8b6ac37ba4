#include "sao/xml_time_stamp.hpp"

#include <cstddef>

#include "core/calendar.hpp"
#include "sao/xml_text.hpp"

namespace saotables {

namespace {

struct Digits {
  std::string_view text;
  bool ok = true;
  // The number of the `count` digits at `at`; any other character spoils the stamp.
  int number(std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (i >= text.size() || text[i] < '0' || text[i] > '9') {
        ok = false;
        return 0;
      }
      value = value * 10 + (text[i] - '0');
    }
    return value;
  }
  bool is(std::size_t at, char c) {
    if (at >= text.size() || text[at] != c) ok = false;
    return ok;
  }
};

// Whether the text from `at` on is an optional fraction (a point and digits), then `suffix`.
bool fraction_then(std::string_view text, std::size_t at, std::string_view suffix) {
  if (at < text.size() && text[at] == '.') {
    const std::size_t digits_from = ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == digits_from) return false;
  }
  return text.substr(at) == suffix;
}

// The day of the year after "YYYY-MM-DD -" (three digits as a rule; a writer that does not pad them
// gives one or two); returns where the time begins.
std::size_t read_day_of_year(Digits& d, int& day_of_year) {
  const std::string_view text = d.text;
  d.is(10, ' ');
  d.is(11, '-');
  std::size_t digits = 0;
  while (digits < 3 && 12 + digits < text.size() && text[12 + digits] >= '0' &&
         text[12 + digits] <= '9') {
    ++digits;
  }
  day_of_year = digits > 0 ? d.number(12, digits) : d.number(12, 1);
  d.is(12 + digits, ' ');
  return 13 + digits;
}

}  // namespace

std::optional<SoundingStamp> xml_time_stamp(std::string_view text) {
  text = xml_trimmed(text);
  Digits d{text};
  const int year = d.number(0, 4);
  d.is(4, '-');
  const int month = d.number(5, 2);
  d.is(7, '-');
  const int day = d.number(8, 2);
  const bool iso = text.size() > 10 && text[10] == 'T';
  int given_day_of_year = 0;
  const std::size_t time_at = iso ? 11 : read_day_of_year(d, given_day_of_year);
  SoundingStamp stamp;
  stamp.year = static_cast<std::int16_t>(year);
  stamp.hour = d.number(time_at, 2);
  d.is(time_at + 2, ':');
  stamp.minute = static_cast<std::int16_t>(d.number(time_at + 3, 2));
  d.is(time_at + 5, ':');
  stamp.second = static_cast<std::int16_t>(d.number(time_at + 6, 2));
  if (!d.ok || !fraction_then(text, time_at + 8, iso ? "Z" : "")) return std::nullopt;
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  stamp.day_of_year =
      day_of_year_of(stamp.year, static_cast<std::int16_t>(month), static_cast<std::int16_t>(day));
  if (stamp.day_of_year == 0) return std::nullopt;
  if (!iso && given_day_of_year != stamp.day_of_year) return std::nullopt;
  return stamp;
}

}  // namespace saotables
