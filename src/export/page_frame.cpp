/*
 * Writes the parts the export pages have in common, with elements opened in one function and
 * closed in another. The order is open_page, the summary's content, end_summary, then
 * characteristic_heading and end_section around each section's content, and page_end at the end.
 * Whatever a caller opens in between it must close first, because close() ends the innermost
 * element.
 */
#include "export/page_frame.hpp"

#include "export/page_style.hpp"

namespace saotables {

std::string page_title(std::string_view station, std::string_view period) {
  std::string title = "Ionospheric characteristics";
  if (!station.empty()) title += " of " + std::string(station);
  return title + ", " + std::string(period);
}

std::string system_meta(std::string_view system) {
  return system.empty() ? "" : "System: " + std::string(system) + " \xC2\xB7 ";
}

void open_page(XmlWriter& html, std::string_view title,
               std::string_view station, std::string_view period,
               std::string_view more_style) {
  html.markup("<!DOCTYPE html>\n");
  html.open("html", {{"lang", "en"}});
  html.open("head");
  html.leaf("meta", {{"charset", "utf-8"}});
  html.leaf("meta", {{"name", "viewport"}, {"content", "width=device-width, initial-scale=1"}});
  html.leaf("link", {{"rel", "icon"}, {"href", "data:,"}});  // no request for an icon either
  html.element("title", title);
  html.open("style");
  html.markup(kStyle);  // fixed texts of this program
  // Comes after kStyle so that, of two rules equally specific, the page's own wins.
  html.markup(more_style);
  html.close();
  html.close();
  html.markup("\n");
  html.open("body");
  html.open("header", {{"class", "summary"}, {"id", "summary"}});
  html.open("h1");
  if (!station.empty()) html.text(std::string(station) + " \xC2\xB7 ");
  html.element("span", period, {{"class", "month"}});
  // Ends only the h1; the header stays open for the summary.
  html.close();
}

void characteristics_nav(XmlWriter& html) {
  html.open("nav", {{"class", "characteristics"}});
  const auto& labels = characteristic_labels();
  // Labels count from 1 here. Each link's target is the id that characteristic_heading gives the
  // section, both from file_stem.
  for (int k = 1; k <= kCharacteristics; ++k) {
    html.element("a", labels[k].name, {{"href", "#" + labels[k].file_stem}});
  }
  html.close();
}

void characteristic_heading(XmlWriter& html, const CharacteristicLabel& label,
                            const std::string& unit_text,
                            const std::vector<std::pair<std::string, std::string>>& steps,
                            const std::vector<std::string>& more_plots) {
  html.open("section", {{"class", "characteristic"}, {"id", label.file_stem}});
  html.open("div", {{"class", "heading"}});
  html.open("h2");
  html.text(label.name);
  html.element("span", unit_text, {{"class", "unit"}});
  html.close();
  html.open("nav", {{"class", "steps"}});
  for (const auto& [text, target] : steps) html.element("a", text, {{"href", target}});
  html.element("a", label.file_stem + ".svg", {{"href", label.file_stem + ".svg"}});
  for (const std::string& prefix : more_plots) {
    // The prefix "timeline-" gives "timeline-", the stem and ".svg"; the links are relative to the
    // page's folder.
    const std::string file = prefix + label.file_stem + ".svg";
    html.element("a", file, {{"href", file}});
  }
  // Ends the nav, then the heading's div; the section remains for the plot.
  html.close();
  html.close();
}


void end_summary(XmlWriter& html) {
  html.close();
  html.markup("\n");
  html.open("main");
  // The writer's open elements end with it; the page's end is page_end().
}

void end_section(XmlWriter& html) {
  html.close();
  html.markup("\n");
}

// Plain text, not the writer's work: it ends the elements that end_summary and open_page opened,
// innermost first.
std::string page_end() { return "</main>\n</body>\n</html>\n"; }

}  // namespace saotables
