// The place of a start tag and of its values, told from the bytes handed to the parser and the
// part of them the parser still holds: the same as a count over the whole text, wherever the
// parser's buffer starts (it keeps at least 80 bytes before a tag it has yet to read when it lets
// go of the bytes before them), however the bytes were handed over, for lines short and long.
#include "sao/xml_tag_location.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace saotables {
namespace {

// The line and column of a byte, counted over the whole text from its start: lines by LF,
// columns by characters (UTF-8 continuation bytes are none), from 1; for places in order.
struct WholeCount {
  std::string_view text;
  std::size_t at = 0;
  long line = 1, column = 1;

  std::string place_of(std::size_t byte) {
    for (; at < byte; ++at) {
      if (text[at] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    return "T.XML line " + std::to_string(line) + " column " + std::to_string(column);
  }
};

const xmlChar* bytes_at(const std::string& text, std::size_t at) {
  return reinterpret_cast<const xmlChar*>(text.data() + at);
}

TEST(XmlTagLocation, APlaceIsCountedAsOverTheWholeTextWhereverTheParsersBufferStarts) {
  std::mt19937 random(27);
  const auto pick = [&random](std::size_t most) {
    return std::uniform_int_distribution<std::size_t>(0, most)(random);
  };
  const std::vector<std::string> letters{" ", "a", "\xC3\xA9", "\xE2\x82\xAC", "\n"};
  HandedText handed;
  for (int round = 0; round < 12; ++round) {
    // Lines of every length, a few of them far longer than the parser keeps, and tags between.
    std::string text;
    std::vector<std::size_t> tags;
    while (text.size() < 200000) {
      const std::size_t run = pick(9) == 0 ? pick(3000) : pick(120);
      for (std::size_t i = 0; i < run; ++i) text += letters[pick(9) == 0 ? 4 : pick(3)];
      tags.push_back(text.size());
      text += pick(1) == 0 ? "<T\n  a = \"1\">" : "<T b=\"2\" a=\"1\">";
    }
    handed.restart();
    WholeCount whole{text};
    std::size_t handed_to = 0;
    for (const std::size_t tag : tags) {
      // What the parser holds when it has read the tag: from at least 80 bytes before it to the
      // end of the bytes handed over so far, which may go on past the tag.
      const std::size_t tag_end = text.find('>', tag) + 1;
      const std::size_t end = std::min(text.size(), tag_end + pick(1) * pick(16384));
      while (handed_to < end) {
        const std::size_t piece = std::min(end - handed_to, 1 + pick(pick(1) == 0 ? 64 : 20000));
        handed.pass(text.data() + handed_to, piece);
        handed_to += piece;
      }
      // (Counted as if it kept only 64: the margin the count relies on.)
      const std::size_t kept = 64 + pick(pick(1) == 0 ? 8 : 5000);
      xmlParserInput input{};
      input.base = bytes_at(text, tag > kept ? tag - kept : 0);
      input.cur = bytes_at(text, tag_end);
      input.end = bytes_at(text, handed_to);
      ASSERT_EQ(tag_location("T.XML", input, handed), whole.place_of(tag)) << round << " " << tag;
      const std::size_t value = tag_end - 3;  // the value of a, the last one
      ASSERT_EQ(tag_location("T.XML", input, handed, "a"), whole.place_of(value))
          << round << " " << tag;
    }
  }
}

}  // namespace
}  // namespace saotables
