// The bundled example month: it is what the generator writes today, and it reads as whole
// records of March 2005 followed by the one record of April.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/run_error.hpp"
#include "input/input_source.hpp"
#include "sao/sao_reader.hpp"
#include "sao/sao_record.hpp"
#include "support/project_paths.hpp"
#include "support/work_dir.hpp"

namespace saotables {
namespace {

const std::filesystem::path& kExample = testing::kExampleMonth;

// A generator change that is not followed by a new example (or output that differs from one
// run or build to the next) shows here.
TEST(ExampleMonth, IsWhatTheGeneratorWritesToday) {
  const std::filesystem::path generator =
      std::filesystem::path(SAOTABLES_BINARY).parent_path() / "sao_generator";
  if (!std::filesystem::exists(generator)) GTEST_SKIP() << "sao_generator is not built";
  testing::WorkDir dir;
  const std::filesystem::path written = dir.path / "example.sao";
  const std::string command =
      "'" + generator.string() + "' --preset example -o '" + written.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string expected = testing::WorkDir::read_file(kExample);
  const std::string actual = testing::WorkDir::read_file(written);
  ASSERT_EQ(actual.size(), expected.size());
  EXPECT_TRUE(actual == expected) << "regenerate examples/example-month.sao (examples/README.md)";
}

// Every record starts where the one before it ends: a group whose lines do not match its count
// would shift the frame and turn the next record's time stamp into other digits.
TEST(ExampleMonth, ReadsAsWholeRecordsOfOneMonthAndOneOfTheNext) {
  const std::string bytes = testing::WorkDir::read_file(kExample);
  ASSERT_FALSE(bytes.empty());
  InputSource source = make_memory_source(bytes, "example-month.sao");
  auto record = std::make_unique<SaoRecord>();
  int records = 0;
  int day_of_year = 0;
  const auto read = [&] {
    try {
      return read_sao_record(source, *record) == ReadResult::end_of_file;
    } catch (const RunError& error) {
      ADD_FAILURE() << "after record " << records << ": " << format_report(error);
      return true;
    }
  };
  while (!read()) {
    ++records;
    const auto& t = record->time_stamp;
    SCOPED_TRACE("record " + std::to_string(records));
    ASSERT_EQ(record->layout, SaoLayout::old_layout);
    ASSERT_EQ(record->index[3], 11);
    ASSERT_EQ(t[1] * 10 + t[2], 5);
    ASSERT_GE(record->index[4], 12);
    ASSERT_GE(record->index[41], 14);
    day_of_year = t[3] * 100 + t[4] * 10 + t[5];
    const int hour = t[6] * 10 + t[7];
    const int minute = t[8] * 10 + t[9];
    ASSERT_LE(hour, 23);
    ASSERT_LE(minute, 59);
    if (record->index[4] >= 24) {
      ASSERT_EQ(record->characteristics[24], 3000.0F);
    }
    ASSERT_FLOAT_EQ(record->constants[3], 48.1F);
    if (day_of_year == 91) break;
    ASSERT_GE(day_of_year, 60);  // 1 to 31 March 2005
    ASSERT_LE(day_of_year, 90);
  }
  if (HasFailure()) return;
  EXPECT_EQ(day_of_year, 91) << "the last record is of 1 April";
  EXPECT_TRUE(read()) << "nothing follows the April record";
  EXPECT_GT(records, 31 * 96);
}

}  // namespace
}  // namespace saotables
