// The beginning every export page shares: the head with its title and style sheet, and the
// summary's heading of station and period.
#pragma once

#include <string>
#include <string_view>

#include "export/xml_writer.hpp"

namespace saotables {

// Writes the document type, <html>, the head (the page fetches nothing: the style sheet,
// kStyle and more_style, stands in it) and opens <body> and the summary header, which stay
// open in `html`, `out` being the writer's text. Then the heading: the station, when it has a
// name, and the period.
void open_page(XmlWriter& html, std::string& out, std::string_view title,
               std::string_view station, std::string_view period,
               std::string_view more_style = "");

}  // namespace saotables
