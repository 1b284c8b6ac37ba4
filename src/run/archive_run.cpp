/*
 * Makes one pass over the inputs and writes their months as the reading hands them over. The
 * inputs, outputs, progress and notice report are set up first, and read_archive gets callbacks
 * that share them by reference. Notices are held while it reads; then the outputs are finished,
 * and a failure in either step abandons them before the error goes on. The overview and the
 * closing counts come only after success.
 */
#include "run/archive_run.hpp"

#include <utility>

#include "core/month_in_hand.hpp"
#include "core/run_error.hpp"
#include "core/year_month.hpp"
#include "input/month_inputs.hpp"
#include "month/sounding_tally.hpp"
#include "reading/archive_reading.hpp"
#include "report/held_notices.hpp"
#include "report/progress_display.hpp"
#include "report/reading_progress.hpp"
#include "run/sounding_notices.hpp"
#include "writing/archive_outputs.hpp"

namespace saotables {

void run_months(const RunPlan& plan, int output_fd, Console& notices, Console& pages,
                LeftOutNotices& left_out) {
  MonthInputs inputs = open_month_inputs(plan.inputs, InputDash::standard_input, plan.recursive,
                                         first_input_opening(left_out));
  ArchiveOutputs outputs(plan, inputs, output_fd, pages, notices, left_out.kept.spool.get());
  ReadingProgress progress = start_reading_progress(notices, input_count(inputs), inputs.fd_size,
                                                    plan.progress, plan.quiet);
  // Notices summed up as in every options run; each month counts its own repeated stamps.
  SoundingReport report = options_report(notices, plan, Repeats::not_counted);
  if (plan.mode == RunMode::each_month) report.month = NoticeMonth::named;
  ArchiveCallbacks callbacks;
  // The progress line is erased before a notice is written, and the store's repeats are read
  // before the month is moved into the outputs.
  callbacks.month = [&](MonthInHand month) {
    outputs.check(month.month, month.station);
    end_progress(progress.display);
    show_count_line(notices, month_repeats_text(month.month, month.store->repeated_count,
                                                report.tally.repeated_stamps));
    console_end_run(notices);  // the notices so far come before the month's pages
    outputs.write(std::move(month));
    progress.counts.months_written = outputs.months_written();
  };
  callbacks.outcome = [&](const ArchiveOutcome& outcome) {
    // An outcome without a store notes nothing as filed, yet it still counts towards the progress
    // below.
    if (outcome.store != nullptr) {
      show_filing_notice(report, outcome.filing, *outcome.store, MixedMonths::not_shown);
      outputs.note_filed(outcome.station, {outcome.store->run_year, outcome.store->run_month},
                         soundings_of(*outcome.store));
      note_filed(left_out.kept, inputs.open_index,
                 {{outcome.store->run_year, outcome.store->run_month}, outcome.station});
    }
    note_record(progress, inputs.open_index, inputs.fd_size);
  };
  // Has no normal return: the error is its only way out.
  callbacks.mixed = [&](YearMonth month, const std::vector<StationCode>& codes, bool run) {
    throw mixed_month_error(plan, month, codes, run);
  };
  const ArchivePlan archive{.all_at_end = outputs.all_at_end(), .by_station = outputs.by_station(),
                            .one_station = outputs.one_output()};
  callbacks.inputs = options_input_handling(left_out, inputs);
  callbacks.carried_over = [&](YearMonth month) {
    show_count_line(notices, carried_over_text(month));
  };
  callbacks.uncoded_joined = [&](YearMonth month, const StationCode& station) {
    join_left_out(left_out.kept, month, station);
  };
  ArchiveCounts counts;
  bool read = false;  // every input
  try {
    with_notices_held(notices, [&] {
      // Both summaries are given inside the holding, after the reading's own notices, and a failed
      // reading gives them too.
      const auto sum_up = [&] { show_notice_summary(report), show_left_out_summary(left_out); };
      try {
        counts = read_archive(inputs, outputs.guard(), plan, report.tally, archive, callbacks);
      } catch (...) {
        sum_up();
        throw;
      }
      // The count comes with the reading's return, so it is set just before the summary; after a
      // failure the summary goes without it.
      report.unusable_stamps = static_cast<long long>(counts.unusable_stamps);
      sum_up();
    });
    read = true;
    outputs.finish();
    // Tested after finish() and inside the try, so that a run without months abandons its outputs
    // as well.
    if (outputs.months_written() == 0) throw no_sounding_error(plan);
  } catch (RunError& error) {
    // Caught by reference, so the rethrown error carries what is set here; read is true when the
    // failure came after the whole reading.
    end_progress(progress.display);
    outputs.abandon();
    error.following = outputs.months_left(read);
    throw;
  } catch (...) {
    end_progress(progress.display);
    outputs.abandon();
    throw;
  }
  end_progress(progress.display);
  outputs.write_overview(page_options(plan, report.tally.names));
  show_count_line(notices, other_months_text(counts.other_months));
  show_count_line(notices, other_stations_text(counts.other_stations));
}

}  // namespace saotables
