// The guard of a run's month files: two months, or two stations' months, never go into one file,
// whether their names are alike or lead to one file through '..' or linked folders; months whose
// names tell them apart pass, and so does a month written again.
#include "writing/output_guard.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/run_error.hpp"
#include "support/work_dir.hpp"
#include "writing/name_template.hpp"

namespace saotables {
namespace {

namespace fs = std::filesystem;

struct Written {
  YearMonth month;
  const char* station;  // "": none
};

// What the guard says of the months, given to it as a run gives them (the name, then its
// folders made, then the file): "" when every month passes, else the refusal's message.
std::string guarded(const testing::WorkDir& dir, const std::string& output_template,
                    bool by_station, const std::vector<Written>& months) {
  dir.write("input.sao", "");
  MonthInputs inputs = open_month_inputs({(dir.path / "input.sao").string()},
                                         InputDash::standard_input);
  MonthFilesGuard guard(inputs, output_template, by_station);
  try {
    for (const Written& written : months) {
      StationCode station{};
      if (*written.station != '\0') station = *station_code(written.station);
      const std::string name =
          fill_output_template(output_template, written.month, station_code_text(station));
      guard.refuse_second_month(name, written.month, station);
      fs::create_directories(fs::path(name).parent_path());
      guard.refuse_same_file(name, written.month, station);
    }
  } catch (const RunError& error) {
    return error.message;
  }
  return "";
}

TEST(MonthFilesGuard, TwoMonthsOrTwoStationsMonthsNeverShareAFile) {
  const testing::WorkDir dir;
  const std::string at = dir.str() + "/";
  fs::create_directories(dir.path / "links" / "shared");
  for (const char* link : {"2019", "2020", "AB123", "CD456"}) {
    fs::create_directory_symlink("shared", dir.path / "links" / link);
  }
  const YearMonth january_2019{2019, 1};
  const YearMonth january_2020{2020, 1};
  const YearMonth december_2019{2019, 12};
  const YearMonth december_2020{2020, 12};
  struct Case {
    std::string output_template;
    bool by_station;
    std::vector<Written> months;
    std::string refusal;  // "" none
  };
  const std::string months_alike = "2019-01 and 2020-01 would both be written to this file; "
                                   "{year} in the name tells them apart";
  const std::vector<Case> cases{
      {"t-{month}.txt", false, {{december_2019, ""}, {december_2020, ""}},
       "2019-12 and 2020-12 would both be written to this file; {year} in the name tells them "
       "apart"},
      {"z/{year}/../{month}.txt", false, {{january_2019, ""}, {january_2020, ""}}, months_alike},
      {"links/{year}/{month}.txt", false, {{january_2019, ""}, {january_2020, ""}}, months_alike},
      {"links/{station}/{year}-{month}.txt", true,
       {{january_2019, "AB123"}, {january_2019, "CD456"}},
       "2019-01 of AB123 and of CD456 would both be written to this file; {station} in its own "
       "name tells them apart"},
      {"own/{station}/{year}-{month}.txt", true,
       {{january_2019, "AB123"}, {january_2019, "CD456"}, {january_2019, ""}}, ""},
      {"links/{year}/{year}-{month}.txt", false, {{january_2019, ""}, {january_2020, ""}}, ""},
      {"again/{month}.txt", false,
       {{january_2019, ""}, {december_2019, ""}, {january_2019, ""}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output_template);
    const std::string said = guarded(dir, at + c.output_template, c.by_station, c.months);
    if (c.refusal.empty()) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(c.refusal), std::string::npos) << said;
    }
  }
}

}  // namespace
}  // namespace saotables
