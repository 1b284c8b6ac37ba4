// The frame every export page shares (the month's and the archive's): the title, the head with
// its style sheet, the summary's heading of station and period and its end, where the main part
// begins, a characteristic's section with its heading, and the page's end.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/characteristic_labels.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

// "Ionospheric characteristics of <station>, <period>" ("of" left out without a station).
std::string page_title(std::string_view station, std::string_view period);

// The start of the summary's line under the heading: "System: <system> · ", "" without one.
std::string system_meta(std::string_view system);

// Writes the document type, <html>, the head (the page fetches nothing: the style sheet,
// kStyle and more_style, stands in it) and opens <body> and the summary header, which stay
// open in `html`. Then the heading: the station, when it has a name, and the period.
void open_page(XmlWriter& html, std::string_view title,
               std::string_view station, std::string_view period,
               std::string_view more_style = "");

// Opens the section of a characteristic, which stays open in `html`, and writes its heading:
// the name with `unit_text`, then the links of `steps` (text, target) and those to its plot
// and to each of `more_plots` (prefixes of the plot's file name: "timeline-").
void characteristic_heading(XmlWriter& html, const CharacteristicLabel& label,
                            const std::string& unit_text,
                            const std::vector<std::pair<std::string, std::string>>& steps,
                            const std::vector<std::string>& more_plots = {});

// The line of links to the fourteen characteristics' sections of an overview page.
void characteristics_nav(XmlWriter& html);

// Ends the summary header (open since open_page) and opens <main>, which stays open: the
// page's sections follow, then page_end().
void end_summary(XmlWriter& html);

// Ends the section opened by characteristic_heading.
void end_section(XmlWriter& html);

// The end of a page after its sections.
std::string page_end();

}  // namespace saotables
