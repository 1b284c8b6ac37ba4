#include "export/archive_overview.hpp"

namespace saotables {

MonthOverview month_overview(const MonthDescription& description, const MonthTables& tables) {
  MonthOverview overview;
  overview.month = {static_cast<std::int16_t>(description.year),
                    static_cast<std::int16_t>(description.month)};
  overview.days = description.days;
  overview.repeated_time_stamps = description.repeated_time_stamps;
  for (int day = 1; day <= description.days; ++day) {
    overview.soundings += description.soundings_filed[day];
    overview.days_with_soundings += description.soundings_filed[day] > 0 ? 1 : 0;
  }
  for (int k = 1; k <= kCharacteristics; ++k) {
    overview.statistics[k] = tables.characteristics[k].statistics;
  }
  return overview;
}

}  // namespace saotables
