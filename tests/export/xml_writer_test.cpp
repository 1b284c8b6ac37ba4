// The plots' XML writer: elements closed in order, text and attribute values escaped.
#include "export/xml_writer.hpp"

#include <gtest/gtest.h>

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
