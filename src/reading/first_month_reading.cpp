#include "reading/first_month_reading.hpp"

#include "reading/month_reading.hpp"

namespace saotables {

void read_first_month(MonthInputs& inputs, const GuardedOutput& output, SaoRecord& record,
                      MonthInHand& month, SoundingTally& tally, const FilingCallback& filed) {
  MonthStore& store = *month.store;
  read_month_records(inputs, output, record, [&](const SaoRecord& read) {
    const SoundingFiling filing = file_and_tally(read, store, tally);
    if (filed) filed(filing, store);
  });
  month.month = {store.run_year, store.run_month};
  month.position = record_position(record);
}

}  // namespace saotables
