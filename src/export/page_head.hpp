// What every export page shares: the head with its title and style sheet, the summary's heading
// of station and period, and the heading of a characteristic's section.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/characteristic_labels.hpp"
#include "export/xml_writer.hpp"

namespace saotables {

// Writes the document type, <html>, the head (the page fetches nothing: the style sheet,
// kStyle and more_style, stands in it) and opens <body> and the summary header, which stay
// open in `html`, `out` being the writer's text. Then the heading: the station, when it has a
// name, and the period.
void open_page(XmlWriter& html, std::string& out, std::string_view title,
               std::string_view station, std::string_view period,
               std::string_view more_style = "");

// Opens the section of a characteristic, which stays open in `html`, and writes its heading:
// the name with `unit_text`, then the links of `steps` (text, target) and the one to its plot.
void characteristic_heading(XmlWriter& html, const CharacteristicLabel& label,
                            const std::string& unit_text,
                            const std::vector<std::pair<std::string, std::string>>& steps);

}  // namespace saotables
