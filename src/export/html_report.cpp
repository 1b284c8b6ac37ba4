/*
 * Builds the HTML of a month's page as two kinds of string: html_start gives the opening with its
 * summary, html_section the part for one characteristic. Both read the finished month tables and
 * format numbers with the label's decimals, so nothing is computed here beyond counts, extremes
 * and shades. The table of the summary links to the sections by "#" and the file stem, and the
 * sections link back to the summary and to their neighbours, so these anchors have to agree. Hours
 * run from 0, while days and characteristics run from 1.
 */
#include "export/html_report.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "export/characteristic_labels.hpp"
#include "export/page_charts.hpp"
#include "export/page_frame.hpp"
#include "export/scaled_number.hpp"
#include "export/text_escape.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

namespace {

// A count of 0 takes the plural: "0 days", "1 day", "2 days".
std::string plural(long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The angle is held in tenths of a degree, so 515 reads as 51.5. A missing angle is told apart
// from zero, which is a valid one.
std::string degrees(const std::optional<std::int64_t>& tenths) {
  if (!tenths) return "unknown";
  return scaled_text(static_cast<std::int32_t>(*tenths), 1) + "\xC2\xB0";
}

void figure(XmlWriter& html, const std::string& number, std::string_view text) {
  html.open("div", {{"class", "figure"}});
  html.element("b", number);
  html.element("span", text);
  html.close();
}

// Writes one row per characteristic, also for one without values, so that every section can be
// reached from the table.
void overview(XmlWriter& html, const MonthTables& tables) {
  const auto& labels = characteristic_labels();
  html.open("table", {{"class", "overview"}});
  html.open("thead");
  html.open("tr");
  for (const std::string_view heading : {"characteristic", "unit", "median by hour (00-23 UT)"}) {
    html.element("th", heading);
  }
  for (const std::string_view heading : {"hours with a median", "values"}) {
    html.element("th", heading, {{"class", "number"}});
  }
  html.element("th", "range of the median");
  html.close();
  html.close();
  html.open("tbody");
  for (int k = 1; k <= kCharacteristics; ++k) {
    const CharacteristicMonth& month = tables.characteristics[k];
    int hours = 0;
    // Both are set at the first hour with a median, so testing low further down is enough before
    // high is read as well.
    std::optional<std::int16_t> low;
    std::optional<std::int16_t> high;
    for (int h = 0; h < kHours; ++h) {
      const auto median = statistic_at(month, kMedian, h);
      if (!median) continue;
      ++hours;
      low = low ? std::min(*low, *median) : *median;
      high = high ? std::max(*high, *median) : *median;
    }
    // Counts the day values, not the medians. The row's class follows this count and the range
    // column follows the medians, so a row can be "filled" and still read "no data" in its last
    // column.
    const int shown = day_values(month, tables.days).count;
    html.open("tr", {{"class", shown == 0 ? "empty" : "filled"}});
    html.open("td");
    html.element("a", labels[k].name, {{"href", "#" + labels[k].file_stem}});
    html.close();
    html.element("td", labels[k].unit.empty() ? "\xE2\x80\x94" : labels[k].unit);
    html.open("td");
    sparkline(html, month);
    html.close();
    html.element("td", std::to_string(hours), {{"class", "number"}});
    html.element("td", std::to_string(shown), {{"class", "number"}});
    html.element("td", low ? scaled_text(*low, labels[k].decimals) + " \xE2\x80\x93 " +
                                 scaled_text(*high, labels[k].decimals)
                           : "no data");
    html.close();
  }
  html.close();
  html.close();
}

// Five shades from the smallest to the largest value of the month.
std::string shade_class(std::int32_t value, std::int32_t low, std::int32_t high) {
  // The 1 added to the spread keeps the largest value at level 5 instead of 6: from 10 to 19, the
  // value 10 gives 1, 14 gives 1 + 20 / 10 = 3 and 19 gives 1 + 45 / 10 = 5. A spread below 4 does
  // not reach level 5. Where all values are equal the middle shade is taken, as the formula would
  // give the lightest level, 1. The value has to lie between low and high.
  const std::int32_t level =
      high == low ? 3 : 1 + static_cast<std::int32_t>((static_cast<std::int64_t>(value - low) * 5) /
                                                      (static_cast<std::int64_t>(high - low) + 1));
  return "v" + std::to_string(level);
}

// Writes the days as rows and the hours as columns, with the statistics below them. The shades are
// taken from the extremes of the whole month, not of a row or column, so that equal shades mean
// similar values anywhere in the table.
void day_table(XmlWriter& html, int k, const CharacteristicMonth& month, int days) {
  const CharacteristicLabel& label = characteristic_labels()[k];
  const DayValues values = day_values(month, days);
  html.open("div", {{"class", "table-scroll"}});
  html.open("table", {{"class", "days"}});
  html.open("thead");
  html.open("tr");
  html.element("th", "Day", {{"class", "day"}});
  for (int h = 0; h < kHours; ++h) html.element("th", two_digits(h));
  html.close();
  html.close();
  html.open("tbody");
  for (int day = 1; day <= days; ++day) {
    html.open("tr");
    html.element("th", std::to_string(day), {{"class", "day"}});
    for (int h = 0; h < kHours; ++h) {
      const DayCell& cell = month.cells[day][h];
      if (!cell.shown) {
        // An empty cell still has to be written, or the later hours of the row would move one
        // column to the left.
        html.leaf("td");
        continue;
      }
      std::string classes = shade_class(cell.value, values.smallest, values.largest);
      // The letter decides the look of a value: a space marks it as edited, a slash leaves it
      // plain, and any other character is added as a superscript further down.
      if (cell.letter == ' ') classes += " edited";
      html.open("td", {{"class", classes}});
      html.text(scaled_text(cell.value, label.decimals));
      if (cell.letter != ' ' && cell.letter != '/') {
        html.element("sup", clean_text(std::string(1, cell.letter)));
      }
      html.close();
    }
    html.close();
  }
  html.close();
  // A second body of the same table rather than a table of its own, so that the statistics stand
  // under the hour columns of the days.
  html.open("tbody", {{"class", "statistics"}});
  for (const StatisticsName& line : kStatisticsNames) {
    html.open("tr");
    html.element("th", line.page_label, {{"class", "day"}});
    for (int h = 0; h < kHours; ++h) {
      const auto value = statistic_at(month, line.row, h);
      if (!value) {
        html.leaf("td");
      } else if (line.row == kCount) {
        html.element("td", std::to_string(*value));
      } else {
        html.element("td", scaled_text(*value, label.decimals));
      }
    }
    html.close();
  }
  html.close();
  html.close();
  html.close();
}

// Where a value stands: "2005-03-20 12 UT".
std::string day_and_hour(const MonthDescription& description, int day, int h) {
  return iso_date(description, day) + " " + two_digits(h) + " UT";
}

// What the plot shows, in words: the values, the median's lowest and highest hour, the month's
// smallest and largest value and where they stand.
void month_facts(XmlWriter& html, int k, const CharacteristicMonth& month, int days,
                 const MonthDescription& description) {
  const CharacteristicLabel& label = characteristic_labels()[k];
  const auto with_unit = [&label](std::int32_t value) { return value_with_unit(label, value); };
  const DayValues values = day_values(month, days);
  html.open("dl", {{"class", "facts"}});
  html.element("dt", "values");
  html.element("dd", values.count == 0 ? std::string("none this month")
                                        : plural(values.count, "value", "values") + " on " +
                                              std::to_string(values.days) + " of " +
                                              plural(days, "day", "days"));
  // -1 means that no hour with a median has been met. The first one sets both indexes, so one test
  // below covers the two.
  int lowest_hour = -1;
  int highest_hour = -1;
  for (int h = 0; h < kHours; ++h) {
    const auto median = statistic_at(month, kMedian, h);
    if (!median) continue;
    // The stored hour is one that had a median, so its statistic can be read without a check. The
    // strict comparison keeps the earliest hour on a tie: equal lowest medians at 03 and 05 name
    // 03.
    if (lowest_hour < 0 || *median < *statistic_at(month, kMedian, lowest_hour)) lowest_hour = h;
    if (highest_hour < 0 || *median > *statistic_at(month, kMedian, highest_hour)) highest_hour = h;
  }
  if (lowest_hour >= 0) {
    html.element("dt", "median");
    html.element("dd", "lowest " + with_unit(*statistic_at(month, kMedian, lowest_hour)) +
                           " at " + two_digits(lowest_hour) + " UT");
    html.element("dd", "highest " + with_unit(*statistic_at(month, kMedian, highest_hour)) +
                           " at " + two_digits(highest_hour) + " UT");
  }
  if (values.count > 0) {
    for (const bool largest : {true, false}) {
      const std::int16_t wanted = largest ? values.largest : values.smallest;
      // Searches by day and then by hour, and `found` ends both loops, so a value that occurs
      // several times is reported where it first stands. In a month with a single value, both
      // facts name the same cell.
      for (int day = 1, found = 0; day <= days && found == 0; ++day) {
        for (int h = 0; h < kHours && found == 0; ++h) {
          const DayCell& cell = month.cells[day][h];
          if (!cell.shown || cell.value != wanted) continue;
          found = 1;
          html.element("dt", largest ? "largest value" : "smallest value");
          html.element("dd", with_unit(wanted) + ", " + day_and_hour(description, day, h));
        }
      }
    }
  }
  html.close();
}

// The links of the month's page to the archive, its neighbours and its own files.
void leads(XmlWriter& html, const MonthPageLinks& links) {
  if (links.overview.empty() && links.before.empty() && links.after.empty() &&
      links.files.empty()) {
    return;
  }
  html.open("nav", {{"class", "leads"}});
  if (!links.overview.empty()) {
    html.element("a", "\xE2\x86\x91 all months", {{"href", links.overview}});
  }
  if (!links.before.empty()) {
    html.element("a", "\xE2\x86\x90 " + links.before_name, {{"href", links.before}});
  }
  if (!links.after.empty()) {
    html.element("a", links.after_name + " \xE2\x86\x92", {{"href", links.after}});
  }
  if (!links.files.empty()) {
    html.open("span", {{"class", "files"}});
    html.text("files:");
    for (const std::string& file : links.files) html.element("a", file, {{"href", file}});
    html.close();
  }
  html.close();
}

}  // namespace

std::string html_start(const MonthDescription& description, const MonthTables& tables,
                       const MonthPageLinks& links) {
  std::string out;
  XmlWriter html(out);
  open_page(html, page_title(description.station, month_title(description)),
            description.station, month_title(description));

  std::string meta = system_meta(description.system);
  // Scaling and editing bring their separator with them, so either can be missing without leaving
  // a stray dot before the latitude.
  if (!description.scaling.empty()) meta += description.scaling + " scaling \xC2\xB7 ";
  if (!description.editing.empty()) meta += "data " + description.editing + " \xC2\xB7 ";
  meta += "latitude " + degrees(description.latitude_tenths) + ", longitude " +
          degrees(description.longitude_tenths);
  html.element("p", meta, {{"class", "meta"}});
  leads(html, links);

  // Day 0 of the array is not read. With no days in the month, both sums stay 0 and the figures
  // are still written.
  long filed = 0;
  int days_with_soundings = 0;
  for (int day = 1; day <= description.days; ++day) {
    filed += description.soundings_filed[day];
    days_with_soundings += description.soundings_filed[day] > 0 ? 1 : 0;
  }
  const LeftOut& left_out = description.left_out;
  html.open("div", {{"class", "figures"}});
  figure(html, std::to_string(filed), "soundings filed");
  figure(html, std::to_string(days_with_soundings) + " / " + std::to_string(description.days),
         "days with soundings");
  figure(html, std::to_string(left_out.mixed_months), "left out: another month");
  figure(html, std::to_string(left_out.crowded_days), "left out: beyond 1440 a day");
  figure(html, std::to_string(left_out.unusable_time_stamps), "left out: unusable time stamp");
  figure(html, std::to_string(left_out.past_last_day), "left out: 23:55 on the last day");
  html.close();
  // Without days there is nothing to draw along the chart's axis, so a sentence takes its place.
  // The table of characteristics follows in both cases.
  if (description.days > 0) {
    soundings_chart(html, description);
  } else {
    html.element("p",
                 "No sounding with a usable time stamp was read: the tables and these files "
                 "hold no values.",
                 {{"class", "empty-month"}});
  }
  overview(html, tables);
  end_summary(html);
  return out;
}

// k has to lie in 1 to kCharacteristics, as it indexes both the labels and the tables. The plot is
// passed in ready made and put beside the facts; the table of days comes below them.
std::string html_section(int k, const MonthDescription& description, const MonthTables& tables,
                         std::string_view plot_svg) {
  const auto& labels = characteristic_labels();
  const CharacteristicLabel& label = labels[k];
  std::string out;
  XmlWriter html(out);
  std::vector<std::pair<std::string, std::string>> steps{{"\xE2\x86\x91 summary", "#summary"}};
  // The first section has no step back and the last none forward. Without these tests the label
  // lookup would go outside the range of the characteristics.
  if (k > 1) steps.emplace_back("\xE2\x86\x90 " + labels[k - 1].name, "#" + labels[k - 1].file_stem);
  if (k < kCharacteristics) {
    steps.emplace_back(labels[k + 1].name + " \xE2\x86\x92", "#" + labels[k + 1].file_stem);
  }
  characteristic_heading(html, label, unit_or_none(label) + ", table unit " + label.table_unit,
                         steps, {"timeline-"});
  html.open("div", {{"class", "plot-row"}});
  html.markup(plot_svg);  // made by the plot writer, already escaped
  month_facts(html, k, tables.characteristics[k], tables.days, description);
  html.close();
  day_table(html, k, tables.characteristics[k], tables.days);
  html.element("p",
               "Blank: no value for the hour. Bold: a value edited or validated (\"/ \" on the "
               "page, else \"//\"); a small letter: the record's descriptive letter. Shades "
               "run from the month's smallest to its largest value.",
               {{"class", "note"}});
  end_section(html);
  return out;
}

}  // namespace saotables
