// The SAO-XML parser's memory, counted and bounded. libxml2 takes its allocation functions once for
// the process, so they count what each thread holds of it; while a thread runs a parser, an
// allocation that would take that parser beyond kParserMemory fails, and the parser stops with an
// error of memory. What the thread held of libxml2 before the parser started (a tree another
// library built with it, say) is not the parser's.
#pragma once

#include <string_view>

#include "sao/xml_library.hpp"

namespace saotables {

// The most one parser may hold at once: its buffer (the longest tag with the block it came in), its
// stack of open elements and the names it has met. Real records need a small part of it.
inline constexpr long kParserMemory = long{4} << 20;

// libxml2, set up once for the process with the counted allocation functions; throws F6533 naming
// the document where the system has no libxml2.
const XmlLibrary& set_up_library(std::string_view document);

// While it lives, the thread's parser is bounded and what libxml2 would print is kept to itself.
// `held` is what the parser holds: 0 before its first run, kept up to date for the next.
class ParserLimited {
 public:
  ParserLimited(const XmlLibrary& library, long& held);
  ~ParserLimited();
  ParserLimited(const ParserLimited&) = delete;
  ParserLimited& operator=(const ParserLimited&) = delete;

  // Whether an allocation was refused since the parser started to run.
  static bool refused();

 private:
  const XmlLibrary& library_;
  long& held_;
};

}  // namespace saotables
