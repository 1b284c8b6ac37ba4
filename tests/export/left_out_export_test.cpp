// left-out.csv and the pages' list of the inputs left out: RFC 4180 fields, empty where the
// report names nothing, and the names escaped on the page.
#include "export/left_out_export.hpp"

#include <gtest/gtest.h>

#include <string>

namespace saotables {
namespace {

TEST(LeftOutExport, EachInputIsARowOfItsFile) {
  // The rows written by hand from RFC 4180: a field with a comma or a quote is quoted and its
  // quotes doubled; no line, column or error number: an empty field. A name's control
  // characters and bytes that are no UTF-8 read U+FFFD, as in every export.
  struct Case {
    LeftOutInput input;
    std::string row;
  };
  const Case cases[] = {
      {{"TR169/2020/095/x.SAO", 12, 4, kErrorInvalidInteger, "invalid INTEGER"},
       "TR169/2020/095/x.SAO,12,4,6101,invalid INTEGER\n"},
      {{"cut.sao", 9, 0, 0, "ends inside a record"}, "cut.sao,9,,,ends inside a record\n"},
      {{"locked.sao", 0, 0, kErrorAccessNotAllowed, "access not allowed"},
       "locked.sao,,,6414,access not allowed\n"},
      {{"a,b \"c\".sao", 1, 0, kErrorNotSao, "it begins like \"HTML\""},
       "\"a,b \"\"c\"\".sao\",1,,6540,\"it begins like \"\"HTML\"\"\"\n"},
      {{"two\nlines\r.sao", 2, 0, 0, "r"}, "two\xEF\xBF\xBDlines\xEF\xBF\xBD.sao,2,,,r\n"},
      {{"bad\xFF.sao", 3, 0, 0, "r"}, "bad\xEF\xBF\xBD.sao,3,,,r\n"},
  };
  LeftOutSpool spool;
  std::string expected = "file,line,column,error,report\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    std::string row;
    append_left_out_row(row, c.input);
    EXPECT_EQ(row, c.row);
    keep_left_out(spool, c.input);
    expected += c.row;
  }
  std::string written;
  write_left_out_csv({&spool, LeftOutRows::Of::run, {}},
                     [&written](std::string_view part) { written += part; });
  EXPECT_EQ(written, expected);
  std::string none;
  write_left_out_csv({}, [&none](std::string_view part) { none += part; });
  EXPECT_EQ(none, "file,line,column,error,report\n");
}

TEST(LeftOutExport, ThePageCountsThemAndNamesTheFirstTen) {
  LeftOutInputs inputs;
  std::string page;
  XmlWriter none(page);
  left_out_list_html(none, inputs);
  EXPECT_EQ(page, "") << "nothing left out, nothing said";

  add_left_out(inputs, {"<b>x</b>&.sao", 12, 4, kErrorInvalidInteger, "invalid INTEGER"});
  add_left_out(inputs, {"whole.sao", 0, 0, kErrorAccessNotAllowed, "access not allowed"});
  XmlWriter two(page);
  left_out_list_html(two, inputs);
  EXPECT_EQ(page,
            "<section class=\"left-out\" id=\"left-out\"><p><a href=\"left-out.csv\">2 inputs left "
            "out in part or whole</a>:</p><ol><li><code>&lt;b&gt;x&lt;/b&gt;&amp;.sao</code> "
            "line 12: invalid INTEGER</li><li><code>whole.sao</code>: access not allowed</li>"
            "</ol></section>");

  for (int i = 0; i < 30; ++i) add_left_out(inputs, {"f" + std::to_string(i), 1, 0, 0, "r"});
  page.clear();
  XmlWriter many(page);
  left_out_list_html(many, inputs);
  EXPECT_NE(page.find(">32 inputs left out in part or whole</a>, the first 10 of them:</p>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<li><code>f8</code>"), std::string::npos) << page;
  EXPECT_NE(page.find("<li><code>f7</code>"), std::string::npos) << page;
}

}  // namespace
}  // namespace saotables
