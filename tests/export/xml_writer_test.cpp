// The plots' XML writer: elements closed in order, text and attribute values escaped.
#include "export/xml_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace saotables {
namespace {

TEST(XmlWriter, ClosesWhatItOpensAndEscapesWhatItWrites) {
  std::string out;
  XmlWriter xml(out);
  xml.open("svg", {{"class", "plot"}, {"aria-label", "a \"b\" <c> & 'd'"}});
  xml.element("title", "St <A> & B");
  xml.open("g");
  // 12.25 is exact in binary and so a true tie: it must go up to 12.3, where printf's rounding to
  // even would give 12.2.
  xml.leaf("circle", {{"cx", coordinate(12.25)}, {"cy", coordinate(-3.04)}});
  xml.text("x<y");
  // `g` and `svg` are still open here; finish closes them, innermost first.
  xml.finish();
  EXPECT_EQ(out,
            "<svg class=\"plot\" aria-label=\"a &quot;b&quot; &lt;c&gt; &amp; &#39;d&#39;\">"
            "<title>St &lt;A&gt; &amp; B</title><g><circle cx=\"12.3\" cy=\"-3.0\"/>x&lt;y</g>"
            "</svg>");
  xml.close();  // nothing left open: nothing written
  EXPECT_EQ(out.substr(out.size() - 6), "</svg>");
}

// With a spill, the text goes on in parts as the buffer fills, never much past the part's
// size, and the parts together are the text a writer without one makes; a writer inside
// another (a plot in a page) closes only its own elements.
TEST(XmlWriter, HandsTheTextOnInPartsAsTheBufferFills) {
  const auto write = [](XmlWriter& xml) {
    xml.markup("<!DOCTYPE html>\n");
    xml.open("body");
    xml.open("main");
    for (int i = 0; i < 5000; ++i) {
      XmlWriter plot = xml.inner();
      plot.open("svg", {{"n", std::to_string(i)}});
      plot.element("title", "a & b");
      plot.leaf("rect", {{"x", coordinate(i)}});
      plot.finish();
      xml.text(i % 2 == 0 ? "<" : ">");
    }
    xml.close();
  };
  const std::string whole = markup_text(write);
  ASSERT_GT(whole.size(), 3 * XmlWriter::kPartBytes);
  EXPECT_TRUE(whole.ends_with("<title>a &amp; b</title><rect x=\"4999.0\"/></svg>&gt;</main>"));
  std::vector<std::size_t> sizes;
  std::string joined;
  const WritePart spill = [&](std::string_view part) {
    sizes.push_back(part.size());
    joined += part;
  };
  std::string buffer;
  XmlWriter xml(buffer, spill);
  write(xml);
  xml.markup("</body>");
  EXPECT_LT(buffer.size(), XmlWriter::kPartBytes + 100);
  xml.flush();
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(joined, whole + "</body>");
  ASSERT_GE(sizes.size(), 4U);
  for (std::size_t size : sizes) EXPECT_LT(size, XmlWriter::kPartBytes + 100);
}

TEST(XmlWriter, CoordinatesHaveOneDecimalAndNoNegativeZero) {
  struct Case {
    double value;
    const char* text;
  };
  // -0.04 rounds to zero and must lose its sign, while -0.06 keeps it; 759.96 carries through to
  // 760.0.
  const Case cases[] = {{0, "0.0"}, {70, "70.0"}, {12.34, "12.3"}, {12.36, "12.4"},
                        {-0.04, "0.0"}, {-0.06, "-0.1"}, {759.96, "760.0"}};
  for (const Case& c : cases) EXPECT_EQ(coordinate(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace saotables
