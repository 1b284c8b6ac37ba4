/*
 * Files soundings one at a time and turns each outcome into console notices, repeat counts and
 * closing lines. A SoundingReport carries the state from record to record: file_and_report keeps
 * the names, files the sounding, counts a repeated stamp, then shows or holds the notice, and
 * show_notice_summary later prints what was held. The overloads taking a Console build a fresh
 * report per call, so no count outlives them. The remaining functions work from their arguments
 * alone.
 */
#include "run/sounding_notices.hpp"

#include <array>
#include <string>

#include "core/fitted_name.hpp"
#include "month/sounding_filing.hpp"
#include "month/sounding_stamp.hpp"
#include "report/formatted_write.hpp"
#include "report/month_names.hpp"

namespace saotables {

namespace {

// The seconds of a day as the repeated time stamps are told apart (a second may be 60).
constexpr std::size_t kStampsPerDay = 24 * 60 * 61;
// Rounded up so that the last stamps have a word too: 87840 stamps need 1372.5 words, hence 1373.
constexpr std::size_t kWordsPerDay = (kStampsPerDay + 63) / 64;

void show_mixed_months(Console& console, const MonthStore& store) {
  const std::array items{text_item("   Data for mixed months, continuing for the Month of "),
                         text_item(kMonthNames[store.run_month])};
  write_free_form(console, items);
}

void show_crowded_day(Console& console, int day, int count) {
  const std::array items{text_item("   Warning md("), integer_item(day), text_item(")=)"),
                         integer_item(count)};
  write_free_form(console, items);
}

void show_line(Console& console, const std::string& text) {
  const std::array items{text_item(text)};
  write_free_form(console, items);
}

// 87991 as "87,991".
std::string with_thousands(long long count) {
  // Works from the right, so a comma put in does not shift the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567. The position is signed because a number of one or two
  // digits starts below zero and must skip the loop.
  std::string digits = std::to_string(count);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), 1, ',');
  }
  return digits;
}

// Whether a notice of the kind whose shown count is `shown` is shown; one that is not is
// counted in `held`.
bool take_notice(const SoundingReport& report, long long& shown, long long& held) {
  // Without `summed` the limit is never looked at and `held` stays 0. With it the first ten of a
  // kind are shown and the eleventh is the first one held.
  if (report.summed && shown >= kNoticesShown) {
    ++held;
    return false;
  }
  ++shown;
  return true;
}

// Marks the time of a sounding of `day` as read; returns whether it was read before.
bool seen_before(SoundingReport& report, int day, int hour, int minute, int second) {
  // A minute takes 61 places, so second 60 of one minute and second 0 of the next stay apart (60
  // and 61 at midnight). 01:02:03 gives 62 * 61 + 3 = 3785, which is bit 9 of word 59. An hour
  // above 23, or a minute or second beyond its range, would break this numbering.
  const std::size_t stamp = (static_cast<std::size_t>(hour) * 60 + static_cast<std::size_t>(minute)) * 61 +
                            static_cast<std::size_t>(second);
  // `stamps_seen` has entries only in a report with repeats_counted set; in any other this index
  // would lie outside the vector.
  std::unique_ptr<std::uint64_t[]>& bits = report.stamps_seen[static_cast<std::size_t>(day)];
  if (!bits) bits = std::make_unique<std::uint64_t[]>(kWordsPerDay);  // zeroed
  std::uint64_t& word = bits[stamp / 64];
  const std::uint64_t mask = std::uint64_t{1} << (stamp % 64);
  const bool seen = (word & mask) != 0;
  word |= mask;
  return seen;
}

void count_repeat(SoundingReport& report, const SaoRecord& record, const MonthStore& store,
                  const SoundingFiling& filing) {
  if (filing.outcome == FilingOutcome::filed) {
    // The slot at the day's count is taken as the sounding just filed, so this must run after
    // file_sounding and before another filing for that day. The time is packed as hhmmss: 123456
    // splits into 12, 34 and 56.
    const std::int32_t time = store.sounding_time[filing.day][store.sounding_count[filing.day]];
    if (seen_before(report, filing.day, time / 10000, time / 100 % 100, time % 100)) {
      ++report.repeated;
    }
  } else if (filing.outcome == FilingOutcome::crowded_day) {
    // A sounding the day had no room for has no slot to read, so its time comes from the record
    // itself. It still marks its stamp, and a later one with the same time counts as a repeat.
    if (const std::optional<SoundingStamp> stamp = sounding_stamp(record);
        stamp && seen_before(report, filing.day, stamp->hour, stamp->minute, stamp->second)) {
      ++report.repeated;
    }
  }
}

}  // namespace

SoundingReport dialogue_report(Console& console) { return SoundingReport{console}; }

SoundingReport options_report(Console& console, bool all_notices, bool names_wanted) {
  SoundingReport report{console};
  report.summed = !all_notices;
  report.repeats_counted = true;
  report.names_wanted = names_wanted;
  // One entry more than there are days, so that the day number is the index directly; entry 0
  // stays empty.
  report.stamps_seen.resize(kDays + 1);
  return report;
}

void show_filing_notice(SoundingReport& report, const SoundingFiling& filing,
                        const MonthStore& store, bool mixed_months_shown) {
  switch (filing.outcome) {
    case FilingOutcome::another_month:
      // The flag is tested first: when it is false, take_notice is not called and the sounding
      // enters neither the shown nor the held count.
      if (mixed_months_shown &&
          take_notice(report, report.mixed_months_shown, report.mixed_months_held)) {
        show_mixed_months(report.console, store);
      }
      return;
    case FilingOutcome::crowded_day:
      if (take_notice(report, report.crowded_shown, report.crowded_held)) {
        show_crowded_day(report.console, filing.day,
                         kSoundingsPerDay + store.lost_count[filing.day]);
      }
      return;
    case FilingOutcome::filed:
    case FilingOutcome::unusable_stamp:
    case FilingOutcome::past_last_day:
      return;
  }
}

void show_filing_notice(Console& console, const SoundingFiling& filing, const MonthStore& store,
                        bool mixed_months_shown) {
  SoundingReport report = dialogue_report(console);
  show_filing_notice(report, filing, store, mixed_months_shown);
}

void note_data_names(SoundingReport& report, const SaoRecord& record) {
  // Once set, the names are not looked for again, so the first record that gives some decides,
  // even if its own sounding is not filed.
  if (report.names_wanted && !report.names) report.names = record_names(record);
}

void file_and_report(const SaoRecord& record, MonthStore& store, SoundingReport& report) {
  note_data_names(report, record);
  const SoundingFiling filing = file_sounding(record, store);
  if (report.repeats_counted) count_repeat(report, record, store, filing);
  show_filing_notice(report, filing, store, true);
}

void file_and_report(const SaoRecord& record, MonthStore& store, Console& console) {
  SoundingReport report = dialogue_report(console);
  file_and_report(record, store, report);
}

bool has_sounding(const MonthStore& store) {
  for (int day = 1; day <= kDays; ++day) {
    if (store.sounding_count[day] > 0) return true;
  }
  return false;
}

RunError no_sounding_report(const std::vector<std::string>& inputs, std::string_view what) {
  constexpr std::size_t kInputsNamed = 3;
  std::string named;
  // No inputs reads as "stdin", up to three are listed by name, and four become "4 inputs".
  if (inputs.empty()) {
    named = "stdin";
  } else if (inputs.size() > kInputsNamed) {
    named = std::to_string(inputs.size()) + " inputs";
  } else {
    for (const std::string& input : inputs) {
      if (!named.empty()) named += ", ";
      named += input == "-" ? "stdin" : input;
    }
  }
  return make_report(named, std::string(what) + " in the input");
}

RunOptions with_data_names(RunOptions options, bool station_given, bool system_given,
                           const std::optional<DataNames>& names) {
  constexpr std::size_t kNameLength = 30;  // as the pages take them
  // Station and system are decided separately, so a name given on the command line stays while the
  // other may come from the data.
  if (!names) return options;
  if (!station_given) options.station_name = fitted_name(names->station, kNameLength);
  if (!system_given) options.system_name = fitted_name(names->system, kNameLength);
  return options;
}

void show_notice_summary(SoundingReport& report) {
  const auto soundings = [](long long count) {
    return with_thousands(count) + (count == 1 ? " more sounding" : " more soundings");
  };
  // Held counts are nonzero only after notices of that kind reached the limit, which is why the
  // lines say "more". A count of zero prints no line.
  if (report.mixed_months_held > 0) {
    show_line(report.console,
              "   ... " + soundings(report.mixed_months_held) + " of other months left out");
  }
  if (report.crowded_held > 0) {
    show_line(report.console, "   ... " + soundings(report.crowded_held) + " beyond " +
                                  std::to_string(kSoundingsPerDay) + " a day left out");
  }
  if (report.repeated > 0) {
    show_line(report.console, "   " + with_thousands(report.repeated) +
                                  (report.repeated == 1 ? " sounding repeats" : " soundings repeat") +
                                  " a time stamp already read");
  }
}

}  // namespace saotables
