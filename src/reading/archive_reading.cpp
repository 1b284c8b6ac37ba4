#include "reading/archive_reading.hpp"

#include <memory>

#include "reading/month_reading.hpp"
#include "sao/sao_record.hpp"

namespace saotables {

ArchiveCounts read_archive(MonthInputs& inputs, const GuardedOutput& output, const RunPlan& plan,
                           SoundingTally& tally, const ArchivePlan& archive,
                           const ArchiveCallbacks& callbacks) {
  ArchiveFiling filing;
  const bool chosen = plan.mode == RunMode::chosen_month;
  if (chosen) filing.chosen = plan.month;
  filing.shelf.open_limit = archive.open_months;
  const MonthLeaving hand_on = [&](ShelfMonth& month) {
    if (!has_sounding(*month.store)) {
      if (chosen) throw no_sounding_error(plan);
      return;
    }
    callbacks.month({month.month, std::make_unique<MonthStore>(*month.store),
                     {month.latitude, month.longitude}, page_options(plan, tally.names)});
  };
  const MonthLeaving kept = [](ShelfMonth&) {};  // handed on at the end
  const MonthLeaving& leaving = archive.all_at_end || chosen ? kept : hand_on;
  const auto record = std::make_unique<SaoRecord>();
  read_month_records(inputs, output, *record, [&](const SaoRecord& read) {
    const ArchiveOutcome outcome = file_archive_record(filing, read, leaving);
    note_data_names(tally, read);
    if (callbacks.outcome) callbacks.outcome(outcome);
  });
  if (chosen) shelf_month(filing.shelf, plan.month, kept);  // the chosen month, even empty
  if (archive.all_at_end || chosen) {
    visit_every_month(filing.shelf, hand_on);
  } else {
    hand_on_open_months(filing.shelf, hand_on);
  }
  return {filing.other_months, filing.unusable_stamps};
}

}  // namespace saotables
