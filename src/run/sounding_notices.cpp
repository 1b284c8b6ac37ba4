/*
 * Turns the outcome of filing a sounding into a console line, a held count or nothing. A record
 * goes through the filing and tally first, and its outcome then picks the notice, which a per-kind
 * limit may hold back. The counters live in the SoundingReport, so one report has to serve all
 * records of a summed run. The summary reads those counters and belongs after the last record.
 */
#include "run/sounding_notices.hpp"

#include <array>
#include <string>
#include <string_view>

#include "core/year_month.hpp"
#include "month/sounding_filing.hpp"
#include "report/formatted_write.hpp"
#include "report/month_names.hpp"

namespace saotables {

namespace {

void show_mixed_months(Console& console, const MonthStore& store) {
  // The month indexes the name table, so the store's month must be set before this is called;
  // file_record uses 0 for a month not yet set.
  const std::array items{text_item("   Data for mixed months, continuing for the Month of "),
                         text_item(kMonthNames[store.run_month])};
  write_free_form(console, items);
}

void show_crowded_day(Console& console, int day, int count, std::string_view month) {
  const std::array items{text_item("   Warning md("), integer_item(day), text_item(")=)"),
                         integer_item(count), text_item(month)};
  write_free_form(console, items);
}

void show_line(Console& console, const std::string& text) {
  const std::array items{text_item(text)};
  write_free_form(console, items);
}

// Whether a notice of the kind whose shown count is `shown` is shown; one that is not is
// counted in `held`.
bool take_notice(const SoundingReport& report, long long& shown, long long& held) {
  // With a limit of 10, a summed report lets through the notices that find `shown` at 0 to 9; the
  // eleventh and later ones raise `held` while `shown` stays at 10. Without `summed` nothing is
  // ever held, so the summary has no held lines to give.
  if (report.summed && shown >= kNoticesShown) {
    ++held;
    return false;
  }
  ++shown;
  return true;
}

}  // namespace

SoundingReport dialogue_report(Console& console) { return SoundingReport{console}; }

SoundingReport options_report(Console& console, const RunPlan& plan, Repeats repeats) {
  SoundingReport report{console};
  report.summed = !plan.all_notices;
  report.unusable_counted = true;
  report.tally = make_sounding_tally(repeats, names_from_data(plan));
  if (plan.drop_repeats) report.tally.repeated_stamps = RepeatedStamps::dropped;
  return report;
}

void show_filing_notice(SoundingReport& report, const SoundingFiling& filing,
                        const MonthStore& store, MixedMonths mixed) {
  switch (filing.outcome) {
    case FilingOutcome::another_month:
      // The mode is tested first because take_notice changes the counters: asked in the other
      // order, months that are not to be shown would still turn up in the summary.
      if (mixed == MixedMonths::shown &&
          take_notice(report, report.mixed_months_shown, report.mixed_months_held)) {
        show_mixed_months(report.console, store);
      }
      return;
    case FilingOutcome::crowded_day:
      if (take_notice(report, report.crowded_shown, report.crowded_held)) {
        const std::string month =
            report.month == NoticeMonth::named
                ? " in " + year_month_text({store.run_year, store.run_month})
                : "";
        show_crowded_day(report.console, filing.day,
                         kSoundingsPerDay + store.lost_count[filing.day], month);
      }
      return;
    // These outcomes are listed instead of using a default, so that a compiler's switch warnings
    // can point out a new outcome that is not handled here.
    case FilingOutcome::filed:
    case FilingOutcome::unusable_stamp:
    case FilingOutcome::past_last_day:
    case FilingOutcome::another_station:
    case FilingOutcome::repeated:
      return;
  }
}

void file_and_report(const SaoRecord& record, MonthStore& store, SoundingReport& report) {
  const SoundingFiling filing = file_and_tally(record, store, report.tally);
  show_filing_notice(report, filing, store, MixedMonths::shown);
}

// The report lasts for this one call, so its counters and tally carry nothing over to the next
// record.
void file_and_report(const SaoRecord& record, MonthStore& store, Console& console) {
  SoundingReport report = dialogue_report(console);
  file_and_report(record, store, report);
}

// Nothing is reset here, so a second call would print the same lines again.
void show_notice_summary(SoundingReport& report) {
  const auto soundings = [](long long count) {
    return with_thousands(count) + (count == 1 ? " more sounding" : " more soundings");
  };
  if (report.mixed_months_held > 0) {
    show_line(report.console,
              "   ... " + soundings(report.mixed_months_held) + " of other months left out");
  }
  if (report.crowded_held > 0) {
    show_line(report.console, "   ... " + soundings(report.crowded_held) + " beyond " +
                                  std::to_string(kSoundingsPerDay) + " a day left out");
  }
  // The flag is needed besides the count: read_inputs sets the count in a dialogue run too, where
  // the flag stays false and no line appears.
  if (report.unusable_counted && report.unusable_stamps > 0) {
    show_line(report.console, "   " + with_thousands(report.unusable_stamps) +
                                  (report.unusable_stamps == 1 ? " sounding" : " soundings") +
                                  " without a usable time stamp left out");
  }
  if (report.tally.repeated > 0) {
    show_line(report.console,
              "   " + repeats_text(report.tally.repeated, report.tally.repeated_stamps));
  }
}

void show_count_line(Console& notices, const std::string& line) {
  if (!line.empty()) write_console_record(notices, " " + line);
}

}  // namespace saotables
