/*
 * Drives one pass over the inputs, filing each record on a shelf of months that lives as long as
 * the call. The plan decides whether months reach the callback during the reading or only in a
 * final visit.
 */
#include "reading/archive_reading.hpp"

#include "reading/month_reading.hpp"

namespace saotables {

namespace {

bool has_filed_sounding(const MonthStore& store) {
  for (int day = 1; day <= kDays; ++day) {
    if (store.sounding_count[day] > 0) return true;
  }
  return false;
}

}  // namespace

ArchiveCounts read_archive(MonthInputs& inputs, const GuardedOutput& output, SaoRecord& record,
                           const ArchivePlan& plan, const ArchiveCallbacks& callbacks) {
  ArchiveFiling filing;
  filing.chosen = plan.chosen;
  filing.shelf.open_limit = plan.open_months;
  const bool chosen = plan.chosen.month != 0;
  const MonthLeaving hand_on = [&](ShelfMonth& month) {
    // A chosen month passes even when empty.
    if (chosen || has_filed_sounding(*month.store)) {
      callbacks.month({month.month, *month.store, month.latitude, month.longitude});
    }
  };
  const MonthLeaving kept = [](ShelfMonth&) {};  // handed on at the end
  // Both choices are named objects of one type, so the reference stays valid throughout the
  // reading.
  const MonthLeaving& leaving = plan.all_at_end || chosen ? kept : hand_on;
  read_month_records(inputs, output, record, [&](const SaoRecord& read) {
    const ArchiveOutcome outcome = file_archive_record(filing, read, leaving);
    if (callbacks.outcome) callbacks.outcome(outcome);
  });
  // Must precede the visit, which sees only months already on the shelf.
  if (chosen) shelf_month(filing.shelf, plan.chosen, kept);  // the chosen month, even empty
  if (plan.all_at_end || chosen) {
    visit_every_month(filing.shelf, hand_on);
  } else {
    hand_on_open_months(filing.shelf, hand_on);
  }
  return {filing.other_months, filing.unusable_stamps};
}

}  // namespace saotables
