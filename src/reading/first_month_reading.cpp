/*
 * Runs one pass over the inputs: each record passes the station choice, then filing and tallying,
 * then the callback, and the month and position are set only after the last record.
 */
#include "reading/first_month_reading.hpp"

#include "reading/month_reading.hpp"

namespace saotables {

void read_first_month(MonthInputs& inputs, const GuardedOutput& output, SaoRecord& record,
                      MonthInHand& month, SoundingTally& tally, const FilingCallback& filed,
                      FirstMonthStations* stations, const InputHandling& handling) {
  MonthStore& store = *month.store;
  read_month_records(inputs, output, record, [&](const SaoRecord& read) {
    StationCode station;
    if (stations != nullptr) {
      station = record_station(stations->file, read, inputs.open_index);
      if (!is_chosen(stations->run, station)) {
        // One record can stand for several soundings, so its run_length is added, not 1; returning
        // here keeps it out of the store, the tally and the callback.
        stations->other_stations += static_cast<std::uint64_t>(read.run_length);
        return;
      }
    }
    const SoundingFiling filing = file_and_tally(read, store, tally);
    if (stations != nullptr && (filing.outcome == FilingOutcome::filed ||
                                filing.outcome == FilingOutcome::crowded_day)) {
      note_station(stations->run, {store.run_year, store.run_month}, station);
    }
    if (filed) filed(filing, store);
  }, {}, handling);
  month.month = {store.run_year, store.run_month};
  month.position = record_position(record);
}

}  // namespace saotables
