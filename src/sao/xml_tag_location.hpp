// Where in an SAO-XML document the start tag the parser has just read begins, or the value of one
// of its attributes, as a report names it (the document, its line and column).
#pragma once

#include <libxml/parser.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace saotables {

// The lines and characters of the bytes handed to the parser so far, counted as they are handed
// over, so that a place in the parser's buffer has the same line and column however the bytes
// came (the parser lets go of the bytes before its current place, and its own count of lines and
// columns depends on how much of a value it held at once).
struct HandedText {
  static constexpr long kLinesKept = long{1} << 14;
  long line = 1;       // at the end
  long characters = 0;  // before the end (a byte order mark is none)
  bool held_cr = false;  // the parser holds back a last CR until the next bytes
  // The characters before the start of each of the last kLinesKept lines, by line number.
  std::unique_ptr<long[]> line_starts = std::make_unique<long[]>(kLinesKept);

  void pass(const char* bytes, std::size_t size);
  void restart();
};

// The parser has read the tag: it lies in its buffer before the current position, from the last "<"
// on (a value holds no "<"). `attribute` empty: the tag's own place. Columns count characters from
// 1.
std::string tag_location(std::string_view document, const xmlParserInput& input,
                         const HandedText& handed, std::string_view attribute = {});

}  // namespace saotables
