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
  // A line of this many bytes or fewer is never needed: when the parser lets go of the bytes it
  // has read, it keeps the 80 before its place, which is at most one byte past the "<" of the
  // next tag it reports; a tag's line whose start it no longer holds is longer.
  static constexpr long kShortLine = 64;
  // The long lines that can still hold a tag being reported: those ended since its "<" (a start
  // tag of 64 KiB at most, and at most 32 KiB handed over at once after it), 1,513 at most.
  static constexpr long kLongLinesKept = 2048;
  struct LongLine {
    long line = 0;
    long start = 0;  // the characters before it
  };
  long line = 1;         // at the end
  long characters = 0;   // before the end (a byte order mark is none)
  long line_start = 0;   // the characters before the last line's start
  long line_bytes = 0;   // of the last line so far
  bool held_cr = false;  // the parser holds back a last CR until the next bytes
  // The last long lines ended, by line number.
  std::unique_ptr<LongLine[]> long_lines = std::make_unique<LongLine[]>(kLongLinesKept);

  HandedText() { restart(); }
  void pass(const char* bytes, std::size_t size);
  void restart();
};

// The parser has read the tag: it lies in its buffer before the current position, from the last "<"
// on (a value holds no "<"). `attribute` empty: the tag's own place. Columns count characters from
// 1.
std::string tag_location(std::string_view document, const xmlParserInput& input,
                         const HandedText& handed, std::string_view attribute = {});

}  // namespace saotables
