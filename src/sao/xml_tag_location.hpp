// Where in an SAO-XML document the start tag the parser has just read begins, or the value of one
// of its attributes, as a report names it (the document, its line and column).
#pragma once

#include <libxml/parser.h>

#include <string>
#include <string_view>

namespace saotables {

// The parser has read the tag: it lies in its buffer before the current position, from the last "<"
// on (a value holds no "<"). `attribute` empty: the tag's own place. Columns count characters from
// 1.
std::string tag_location(std::string_view document, const xmlParserInput& input,
                         std::string_view attribute = {});

}  // namespace saotables
