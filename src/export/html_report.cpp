#include "export/html_report.hpp"

#include <algorithm>
#include <array>

#include "export/characteristic_labels.hpp"
#include "export/scaled_number.hpp"
#include "export/text_escape.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

namespace {

constexpr std::string_view kStyle = R"(
:root { color-scheme: light; --ink: #1d2430; --muted: #5b6472; --line: #d9dee6;
  --band: #f3f6fa; --accent: #0b2f5e; }
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.45 "DejaVu Sans", "Liberation Sans", Arial, Helvetica, sans-serif;
  color: var(--ink); background: #fff; }
header.summary, main { max-width: 1180px; margin: 0 auto; padding: 0 24px; }
header.summary { padding-top: 20px; padding-bottom: 8px; border-bottom: 1px solid var(--line); }
h1 { font-size: 26px; margin: 0 0 4px; }
h1 .month { color: var(--accent); }
h2 { font-size: 21px; margin: 0; }
h2 .unit { font-size: 14px; font-weight: normal; color: var(--muted); margin-left: 8px; }
p.meta { margin: 0 0 12px; color: var(--muted); }
.figures { display: flex; flex-wrap: wrap; gap: 10px 28px; margin: 10px 0 14px; }
.figure b { display: block; font-size: 22px; color: var(--accent); }
.figure span { font-size: 13px; color: var(--muted); }
svg.soundings { width: 100%; max-width: 1130px; height: auto; display: block; }
svg.plot { flex: 0 1 760px; min-width: 0; width: 760px; max-width: 100%; height: auto;
  display: block; margin: 6px 0 10px; }
svg.spark { width: 150px; height: 30px; display: block; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
table.overview { margin: 12px 0 18px; font-size: 14px; }
table.overview th, table.overview td { padding: 3px 12px 3px 0; text-align: left;
  border-bottom: 1px solid var(--line); vertical-align: middle; }
table.overview .number { text-align: right; }
table.overview tr.empty td { color: var(--muted); }
nav.characteristics { display: flex; flex-wrap: wrap; gap: 4px 14px; margin: 6px 0 10px; }
a { color: #0b4a8f; text-decoration: none; }
a:hover { text-decoration: underline; }
section.characteristic { padding: 22px 0 12px; border-bottom: 1px solid var(--line); }
.heading { display: flex; flex-wrap: wrap; align-items: baseline; justify-content: space-between;
  gap: 6px 20px; }
nav.steps { font-size: 13px; display: flex; gap: 14px; }
.table-scroll { overflow-x: auto; }
table.days { font-size: 11px; line-height: 1.2; }
table.days th, table.days td { padding: 2px 3px; text-align: right; min-width: 34px;
  border: 1px solid #eef1f5; white-space: nowrap; }
table.days thead th { background: var(--band); color: var(--muted); font-weight: normal; }
table.days th.day { min-width: 26px; color: var(--muted); font-weight: normal; background: var(--band); }
table.days td.v1 { background: #f1f6fb; } table.days td.v2 { background: #dde9f5; }
table.days td.v3 { background: #c3d8ee; } table.days td.v4 { background: #a4c4e5; }
table.days td.v5 { background: #82acd9; }
table.days td.edited { font-weight: bold; }
table.days sup { font-size: 9px; color: #8a4b00; margin-left: 1px; }
table.days tbody.statistics th, table.days tbody.statistics td { background: #fbf7ee;
  border-color: #eee6d6; }
table.days tbody.statistics tr:first-child th, table.days tbody.statistics tr:first-child td {
  border-top: 2px solid #cdbf9f; font-weight: bold; }
p.empty-month { font-size: 17px; padding: 10px 14px; background: #fbf7ee;
  border-left: 4px solid #cdbf9f; }
.plot-row { display: flex; flex-wrap: wrap; gap: 0 28px; align-items: flex-start; }
dl.facts { flex: 1 1 220px; margin: 40px 0 12px; font-size: 14px; }
dl.facts dt { font-size: 12px; color: var(--muted); }
dl.facts dd { margin: 0; }
dl.facts dd + dt { margin-top: 10px; }
p.note { font-size: 12px; color: var(--muted); margin: 6px 0 0; }
@media print { section.characteristic { break-inside: avoid-page; } a { color: inherit; } }
)";

std::string two_digits(int number) {
  return (number < 10 ? "0" : "") + std::to_string(number);
}

std::string plural(long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string page_title(const MonthDescription& description) {
  std::string title = "Ionospheric characteristics";
  if (!description.station.empty()) title += " of " + description.station;
  return title + ", " + month_title(description);
}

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

// Bars of the soundings filed per day, with each day's number under its bar.
void soundings_chart(XmlWriter& html, const MonthDescription& description) {
  constexpr double kChartWidth = 1130;
  constexpr double kChartHeight = 120;
  constexpr double kBase = 92;
  constexpr double kTopRoom = 18;
  const int days = std::max(description.days, 1);
  std::int32_t most = 0;
  for (int day = 1; day <= description.days; ++day) {
    most = std::max(most, description.soundings_filed[day]);
  }
  html.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                    {"class", "soundings"},
                    {"viewBox", "0 0 " + coordinate(kChartWidth) + " " + coordinate(kChartHeight)},
                    {"role", "img"},
                    {"font-size", "11"}});
  html.element("title", "Soundings filed per day");
  const double slot = (kChartWidth - 40) / days;
  html.leaf("line", {{"x1", "40"}, {"y1", coordinate(kBase)},
                     {"x2", coordinate(kChartWidth)}, {"y2", coordinate(kBase)},
                     {"stroke", "#9aa3ae"}});
  html.element("text", std::to_string(most),
               {{"x", "34"}, {"y", coordinate(kTopRoom + 4)}, {"text-anchor", "end"},
                {"fill", "#5b6472"}});
  html.element("text", "0", {{"x", "34"}, {"y", coordinate(kBase + 4)}, {"text-anchor", "end"},
                             {"fill", "#5b6472"}});
  for (int day = 1; day <= description.days; ++day) {
    const std::int32_t count = description.soundings_filed[day];
    const double height = most == 0 ? 0 : (kBase - kTopRoom) * count / most;
    const double x = 40 + slot * (day - 1);
    html.open("rect", {{"x", coordinate(x + slot * 0.12)}, {"y", coordinate(kBase - height)},
                       {"width", coordinate(slot * 0.76)}, {"height", coordinate(height)},
                       {"fill", count == 0 ? "#c9ced6" : "#5a87b8"}});
    html.element("title", iso_date(description, day) + ": " +
                              plural(count, "sounding", "soundings"));
    html.close();
    html.element("text", std::to_string(day),
                 {{"x", coordinate(x + slot / 2)}, {"y", coordinate(kBase + 15)},
                  {"text-anchor", "middle"}, {"fill", "#5b6472"}});
  }
  html.element("text", "soundings filed per day",
               {{"x", "40"}, {"y", coordinate(kChartHeight - 2)}, {"fill", "#5b6472"}});
  html.close();
}

// The median over the day, small: the overview's picture of each characteristic.
void sparkline(XmlWriter& html, const CharacteristicMonth& month) {
  std::int32_t low = 0;
  std::int32_t high = 0;
  bool any = false;
  for (int h = 0; h < kHours; ++h) {
    if (const auto median = statistic_at(month, kMedian, h)) {
      low = any ? std::min<std::int32_t>(low, *median) : *median;
      high = any ? std::max<std::int32_t>(high, *median) : *median;
      any = true;
    }
  }
  html.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"}, {"class", "spark"},
                    {"viewBox", "0 0 150 30"}, {"role", "img"}});
  html.element("title", "median by hour");
  std::string points;
  const auto flush = [&]() {
    if (!points.empty()) {
      html.leaf("polyline", {{"points", points}, {"fill", "none"}, {"stroke", "#0b2f5e"},
                             {"stroke-width", "1.6"}});
    }
    points.clear();
  };
  for (int h = 0; h < kHours; ++h) {
    const auto median = statistic_at(month, kMedian, h);
    if (!median) {
      flush();
      continue;
    }
    const double x = 3 + 144.0 * h / 23.0;
    const double y = high == low ? 15 : 27 - 24.0 * (*median - low) / (high - low);
    if (!points.empty()) points += ' ';
    points += coordinate(x) + "," + coordinate(y);
    html.leaf("circle", {{"cx", coordinate(x)}, {"cy", coordinate(y)}, {"r", "1.3"},
                         {"fill", "#0b2f5e"}});
  }
  flush();
  html.close();
}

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
    std::optional<std::int16_t> low;
    std::optional<std::int16_t> high;
    for (int h = 0; h < kHours; ++h) {
      const auto median = statistic_at(month, kMedian, h);
      if (!median) continue;
      ++hours;
      low = low ? std::min(*low, *median) : *median;
      high = high ? std::max(*high, *median) : *median;
    }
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
  const std::int32_t level =
      high == low ? 3 : 1 + static_cast<std::int32_t>((static_cast<std::int64_t>(value - low) * 5) /
                                                      (static_cast<std::int64_t>(high - low) + 1));
  return "v" + std::to_string(level);
}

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
        html.leaf("td");
        continue;
      }
      std::string classes = shade_class(cell.value, values.smallest, values.largest);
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
  const auto with_unit = [&label](std::int32_t value) {
    return scaled_text(value, label.decimals) + (label.unit.empty() ? "" : " " + label.unit);
  };
  const DayValues values = day_values(month, days);
  html.open("dl", {{"class", "facts"}});
  html.element("dt", "values");
  html.element("dd", values.count == 0 ? std::string("none this month")
                                        : plural(values.count, "value", "values") + " on " +
                                              std::to_string(values.days) + " of " +
                                              plural(days, "day", "days"));
  int lowest_hour = -1;
  int highest_hour = -1;
  for (int h = 0; h < kHours; ++h) {
    const auto median = statistic_at(month, kMedian, h);
    if (!median) continue;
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

}  // namespace

std::string html_start(const MonthDescription& description, const MonthTables& tables) {
  std::string out = "<!DOCTYPE html>\n";
  XmlWriter html(out);
  html.open("html", {{"lang", "en"}});
  html.open("head");
  html.leaf("meta", {{"charset", "utf-8"}});
  html.leaf("meta", {{"name", "viewport"}, {"content", "width=device-width, initial-scale=1"}});
  html.leaf("link", {{"rel", "icon"}, {"href", "data:,"}});  // no request for an icon either
  html.element("title", page_title(description));
  html.open("style");
  out += kStyle;  // fixed text of this file
  html.close();
  html.close();
  out += '\n';
  html.open("body");
  html.open("header", {{"class", "summary"}, {"id", "summary"}});
  html.open("h1");
  if (!description.station.empty()) html.text(description.station + " \xC2\xB7 ");
  html.element("span", month_title(description), {{"class", "month"}});
  html.close();

  std::string meta;
  if (!description.system.empty()) meta += "System " + description.system + " \xC2\xB7 ";
  if (!description.scaling.empty()) meta += description.scaling + " scaling \xC2\xB7 ";
  if (!description.editing.empty()) meta += "data " + description.editing + " \xC2\xB7 ";
  meta += "latitude " + degrees(description.latitude_tenths) + ", longitude " +
          degrees(description.longitude_tenths);
  html.element("p", meta, {{"class", "meta"}});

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
  if (description.days > 0) {
    soundings_chart(html, description);
  } else {
    html.element("p",
                 "No sounding with a usable time stamp was read: the tables and these files "
                 "hold no values.",
                 {{"class", "empty-month"}});
  }
  overview(html, tables);
  html.close();
  out += '\n';
  html.open("main");
  // The writer's open elements end with it; the page's end is html_end().
  return out;
}

std::string html_section(int k, const MonthDescription& description, const MonthTables& tables,
                         std::string_view plot_svg) {
  const auto& labels = characteristic_labels();
  const CharacteristicLabel& label = labels[k];
  std::string out;
  XmlWriter html(out);
  html.open("section", {{"class", "characteristic"}, {"id", label.file_stem}});
  html.open("div", {{"class", "heading"}});
  html.open("h2");
  html.text(label.name);
  html.element("span",
               (label.unit.empty() ? std::string("no unit") : label.unit) + ", table unit " +
                   label.table_unit,
               {{"class", "unit"}});
  html.close();
  html.open("nav", {{"class", "steps"}});
  html.element("a", "\xE2\x86\x91 summary", {{"href", "#summary"}});
  if (k > 1) {
    html.element("a", "\xE2\x86\x90 " + labels[k - 1].name, {{"href", "#" + labels[k - 1].file_stem}});
  }
  if (k < kCharacteristics) {
    html.element("a", labels[k + 1].name + " \xE2\x86\x92", {{"href", "#" + labels[k + 1].file_stem}});
  }
  html.element("a", label.file_stem + ".svg", {{"href", label.file_stem + ".svg"}});
  html.close();
  html.close();
  html.open("div", {{"class", "plot-row"}});
  out += plot_svg;  // made by the plot writer, already escaped
  month_facts(html, k, tables.characteristics[k], tables.days, description);
  html.close();
  day_table(html, k, tables.characteristics[k], tables.days);
  html.element("p",
               "Blank: no value for the hour. Bold: a value edited or validated (\"/ \" on the "
               "page, else \"//\"); a small letter: the record's descriptive letter. Shades "
               "run from the month's smallest to its largest value.",
               {{"class", "note"}});
  html.close();
  out += '\n';
  return out;
}

std::string html_end() { return "</main>\n</body>\n</html>\n"; }

}  // namespace saotables
