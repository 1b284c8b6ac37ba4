// What a reading of the input leaves for the run to go on with, for tests that read the same
// input two ways and compare them byte for byte.
#pragma once

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/month_store.hpp"
#include "core/run_error.hpp"
#include "month/sounding_filing.hpp"
#include "sao/sao_record.hpp"

namespace saotables::testing {

struct ReadingOutcome {
  std::unique_ptr<MonthStore> store = std::make_unique<MonthStore>();
  std::unique_ptr<SaoRecord> record = std::make_unique<SaoRecord>();
  std::vector<SoundingFiling> filings;  // what became of each sounding, in turn
  std::optional<RunError> error;

  // Files each record handed on, as the run does.
  void file(const SaoRecord& read) { filings.push_back(file_sounding(read, *store)); }
};

inline std::string describe(const std::optional<RunError>& error) {
  if (!error) return "no error";
  return "F" + std::to_string(error->number) + " " + error->operation + " " + error->file + " " +
         error->location + " - " + error->message;
}

// Both readings agree on everything a run goes on with.
inline void expect_same_outcome(const ReadingOutcome& got, const ReadingOutcome& expected) {
  EXPECT_EQ(describe(got.error), describe(expected.error));
  EXPECT_TRUE(got.filings == expected.filings)
      << got.filings.size() << " soundings against " << expected.filings.size();
  EXPECT_EQ(std::memcmp(got.store.get(), expected.store.get(), sizeof(MonthStore)), 0);
  EXPECT_EQ(std::memcmp(got.record.get(), expected.record.get(), sizeof(SaoRecord)), 0);
}

}  // namespace saotables::testing
