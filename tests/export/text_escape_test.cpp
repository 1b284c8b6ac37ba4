// Outside text made fit for the export files: UTF-8 repair, markup escapes, CSV quoting.
#include "export/text_escape.hpp"

#include <gtest/gtest.h>

namespace saotables {
namespace {

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

TEST(CleanText, KeepsValidUtf8AndReplacesWhatIsNot) {
  struct Case {
    std::string text;
    std::string clean;
  };
  const Case cases[] = {
      {"Troms\xC3\xB8", "Troms\xC3\xB8"},                  // two bytes
      {"\xE2\x82\xAC 1", "\xE2\x82\xAC 1"},                // three bytes
      {"\xF0\x9F\x93\xA1", "\xF0\x9F\x93\xA1"},            // four bytes
      {"Troms\xF8", "Troms" + kBad},                       // Latin-1, not UTF-8
      {"Troms\xC3", "Troms" + kBad},                       // cut inside a character
      {"\xE2\x82", kBad + kBad},                           // cut inside a character
      {"\xC0\xAF", kBad + kBad},                           // overlong "/"
      {"\xE0\x80\xAF", kBad + kBad + kBad},                // overlong "/"
      {"\xED\xA0\x80", kBad + kBad + kBad},                // a surrogate
      {"\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},     // beyond U+10FFFF
      {"\x80x", kBad + "x"},                               // a lone continuation byte
      {"a\tb", "a\tb"},                                    // the tab stays
      {std::string("a\0b\fc\x7F", 6), "a" + kBad + "b" + kBad + "c" + kBad},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_text(c.text), c.clean) << c.text;
}

TEST(CleanText, DisplayNameDropsTheAnswersTrailingBlanks) {
  EXPECT_EQ(display_name("  Station A   "), "  Station A");
  EXPECT_EQ(display_name(std::string(30, ' ')), "");
}

TEST(Markup, EscapesWhatEndsTextOrAttributes) {
  std::string out;
  append_markup(out, "<St & \"Ion\" 'x'>");
  EXPECT_EQ(out, "&lt;St &amp; &quot;Ion&quot; &#39;x&#39;&gt;");
}

TEST(CsvField, QuotedOnlyWhereNeeded) {
  struct Case {
    const char* field;
    const char* written;
  };
  const Case cases[] = {
      {"foF2", "foF2"},        {"h'F2", "h'F2"},          {"//", "//"},
      {"/ ", "\"/ \""},        {"A, B", "\"A, B\""},      {"say \"x\"", "\"say \"\"x\"\"\""},
      {"a\nb", "\"a\nb\""},    {"", ""},                  {" lead", "\" lead\""},
  };
  for (const Case& c : cases) {
    std::string out;
    append_csv_field(out, c.field);
    EXPECT_EQ(out, c.written) << c.field;
  }
}

}  // namespace
}  // namespace saotables
