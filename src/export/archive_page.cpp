/*
 * Writes the archive's page through the caller's writer: first the head and summary, then a
 * section with two drawings for one characteristic per call. archive_html_start has to run before
 * the sections, because they go inside the elements it leaves open, and the caller ends the page
 * after the last one. Nothing is kept between the calls; both read the same span of months.
 */
#include "export/archive_page.hpp"

#include <algorithm>

#include "export/archive_curves.hpp"
#include "export/archive_plot.hpp"
#include "export/characteristic_labels.hpp"
#include "export/left_out_export.hpp"
#include "export/page_frame.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

namespace {

// The archive's own additions to the month page's style sheet.
constexpr std::string_view kArchiveStyle = R"(
table.months td.bar { width: 180px; }
table.months td.bar span { display: block; height: 9px; background: #8fb9dc; }
svg.archive-plot { max-width: 100%; height: auto; display: block; margin: 8px 0 10px; }
svg.curves { width: 760px; max-width: 100%; height: auto; display: block; margin: 4px 0 10px; }
)";

// Takes the two ends of the span as the period, so it relies on the months being in order. A
// single month is given as both ends.
std::string months_span(std::span<const MonthOverview> months) {
  if (months.empty()) return "no months";
  return year_month_text(months.front().month) + " to " + year_month_text(months.back().month);
}

void months_table(XmlWriter& html, std::span<const MonthOverview> months) {
  // Starting at 1 rather than 0 keeps the division for the bars defined when no month has a
  // sounding; the bars then come out with width 0.
  std::int32_t most = 1;
  for (const MonthOverview& month : months) most = std::max(most, month.soundings);
  html.open("table", {{"class", "overview months"}});
  html.open("thead");
  html.open("tr");
  html.element("th", "month");
  html.element("th", "soundings filed", {{"class", "number"}});
  html.element("th", "days with soundings", {{"class", "number"}});
  html.element("th", "");
  html.close();
  html.close();
  html.open("tbody");
  for (const MonthOverview& month : months) {
    const std::string name = year_month_text(month.month);
    html.open("tr");
    html.open("td");
    // The link is relative: the page lies in the folder that holds the months' folders, and the
    // month's text is also its folder's name, as month_export_folder makes it. March 2024 gives
    // 2024-03/index.html.
    html.element("a", name, {{"href", name + "/index.html"}});
    html.close();
    html.element("td", std::to_string(month.soundings), {{"class", "number"}});
    html.element("td",
                 std::to_string(month.days_with_soundings) + " / " + std::to_string(month.days),
                 {{"class", "number"}});
    html.open("td", {{"class", "bar"}});
    // Bars are relative to the fullest month: with 600 soundings there, a month of 150 gets 25
    // percent. The factor 100.0 makes this a floating-point division; whole numbers would drop the
    // fraction.
    const double percent = 100.0 * month.soundings / most;
    html.leaf("span", {{"style", "width: " + coordinate(percent) + "%"}});
    html.close();
    html.close();
  }
  html.close();
  html.close();
}

// "476 soundings repeat a time stamp already read", or with the repeats dropped "476 repeated
// soundings left out", as the run's notices say it; nothing where none did.
void repeats_paragraph(XmlWriter& html, std::span<const MonthOverview> months, bool dropped) {
  // Summed over the months before anything is written, since the wording depends on the total and
  // a total of 0 leaves the paragraph out.
  std::int64_t repeated = 0;
  for (const MonthOverview& month : months) repeated += month.repeated_time_stamps;
  if (repeated == 0) return;
  std::string text = std::to_string(repeated);
  if (dropped) {
    text += repeated == 1 ? " repeated sounding left out" : " repeated soundings left out";
  } else {
    text += repeated == 1 ? " sounding repeats" : " soundings repeat";
    text += " a time stamp already read";
  }
  html.element("p", text, {{"class", "meta repeats"}});
}

}  // namespace

void archive_html_start(XmlWriter& html, const ArchiveNames& names,
                        std::span<const MonthOverview> months, const ArchiveNotes& notes) {
  const std::string period = months_span(months);
  open_page(html, page_title(names.station, period), names.station, period, kArchiveStyle);
  // The months' counts have 32 bits; their total is taken in 64 so that a long archive cannot
  // overflow it.
  std::int64_t soundings = 0;
  for (const MonthOverview& month : months) soundings += month.soundings;
  std::string meta = system_meta(names.system);
  meta += std::to_string(months.size()) + (months.size() == 1 ? " month, " : " months, ") +
          std::to_string(soundings) + (soundings == 1 ? " sounding filed" : " soundings filed");
  html.element("p", meta, {{"class", "meta"}});
  repeats_paragraph(html, months, notes.repeats_dropped);
  left_out_list_html(html, notes.left_out);
  characteristics_nav(html);
  months_table(html, months);
  end_summary(html);
}

void archive_html_section(XmlWriter& html, int k, std::span<const MonthOverview> months,
                          const std::string& station) {
  const CharacteristicLabel& label = characteristic_labels()[k];
  characteristic_heading(html, label, unit_or_none(label), {{"\xE2\x86\x91 months", "#summary"}},
                         {"curves-"});
  // Both drawings go straight into the page's writer inside the section opened by the heading, so
  // they must be written before end_section.
  write_archive_plot(html, k, months, station);
  write_archive_curves(html, k, months, station);
  end_section(html);
}

}  // namespace saotables
