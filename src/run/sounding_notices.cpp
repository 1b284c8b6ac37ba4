#include "run/sounding_notices.hpp"

#include <array>

#include "month/sounding_filing.hpp"
#include "report/formatted_write.hpp"
#include "report/month_names.hpp"

namespace saotables {

namespace {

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

}  // namespace

void show_filing_notice(Console& console, const SoundingFiling& filing, const MonthStore& store,
                        bool mixed_months_shown) {
  switch (filing.outcome) {
    case FilingOutcome::another_month:
      if (mixed_months_shown) show_mixed_months(console, store);
      return;
    case FilingOutcome::crowded_day:
      show_crowded_day(console, filing.day, kSoundingsPerDay + store.lost_count[filing.day]);
      return;
    case FilingOutcome::filed:
    case FilingOutcome::unusable_stamp:
    case FilingOutcome::past_last_day:
      return;
  }
}

void file_and_report(const SaoRecord& record, MonthStore& store, Console& console) {
  show_filing_notice(console, file_sounding(record, store), store, true);
}

}  // namespace saotables
