// Fuzz target 6: the exports of a month, built in memory (no files): the month read from SAO
// bytes, the station and system names from the input, and every export text made. month.json
// must parse back whatever the names and values.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "core/month_store.hpp"
#include "core/run_error.hpp"
#include "core/run_options.hpp"
#include "export/characteristic_labels.hpp"
#include "export/csv_export.hpp"
#include "export/html_report.hpp"
#include "export/json_export.hpp"
#include "export/month_description.hpp"
#include "export/month_plot.hpp"
#include "export/page_frame.hpp"
#include "fuzz_targets.hpp"
#include "input/input_source.hpp"
#include "reading/month_reading.hpp"
#include "report/console.hpp"
#include "run/sounding_notices.hpp"
#include "sao/sao_record.hpp"
#include "stats/month_tables.hpp"
#include "scratch_files.hpp"

namespace saotables::fuzz {

namespace {

// The text up to the next NUL byte (at most `length` bytes of it), taken off the front.
std::string take_name(std::string_view& rest, std::size_t length) {
  const std::size_t nul = rest.find('\0');
  if (nul == std::string_view::npos) return {};
  std::string name(rest.substr(0, std::min(nul, length)));
  rest.remove_prefix(nul + 1);
  return name;
}

}  // namespace

int export_texts(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = as_text(data, size);
  RunOptions options;
  options.station_name = take_name(rest, 30);
  options.system_name = take_name(rest, 30);
  options.scaling_type = 1;
  options.editing_type = 1;

  auto store = std::make_unique<MonthStore>();
  initialise(*store);
  auto record = std::make_unique<SaoRecord>();
  static const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  Console notices{null_fd, "CON"};
  InputSource input = make_memory_source(rest, "FUZZ.SAO");
  try {
    read_records(input, *record,
                 [&](const SaoRecord& read) { file_and_report(read, *store, notices); });
  } catch (const RunError&) {
    // the soundings filed before the failure still make a month
  }

  const auto tables = compute_month_tables(*store);
  const MonthDescription description =
      describe_month(*store, options, record_position(*record).latitude,
                     record_position(*record).longitude);
  (void)hourly_csv(description, *tables);
  (void)statistics_csv(*tables);
  if (!nlohmann::json::accept(month_json(description, *tables))) std::abort();
  std::string page = html_start(description, *tables);
  for (int k = 1; k <= kCharacteristics; ++k) {
    const std::string plot =
        month_plot_svg(k, tables->characteristics[k], tables->days, description);
    page += html_section(k, description, *tables, plot);
  }
  page += page_end();
  return 0;
}

}  // namespace saotables::fuzz
