// Files that are plainly not SAO are told by their first line; SAO and SAO-XML never are.
#include "sao/foreign_start.hpp"

#include <gtest/gtest.h>

#include <string>

namespace saotables {
namespace {

TEST(ForeignStart, TellsWhatAFirstLineIsPlainly) {
  // A std::string rather than a C string, because some rows hold NUL bytes: the first ZIP row is
  // given its length, 8, and so keeps the three zeros at its end, where a bare literal would stop
  // after five bytes.
  struct Case {
    // Empty when the line must not be taken for a foreign file.
    std::string first_line;
    std::string kind;
  };
  const Case cases[] = {
      {"<!DOCTYPE html>", "HTML"},
      {"  <!doctype HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", "HTML"},
      {"\xEF\xBB\xBF<html lang=\"en\">", "HTML"},
      {"<HEAD><title>404 Not Found</title>", "HTML"},
      {"<body>", "HTML"},
      {"\x89PNG\r", "PNG"},
      {"%PDF-1.7", "PDF"},
      {std::string("PK\x03\x04\x14\0\0\0", 8), "ZIP"},
      {std::string("PK\x05\x06", 4), "ZIP"},
      {std::string(512, '\0'), "zero bytes"},
      {std::string(1, '\0'), "zero bytes"},
      // SAO and SAO-XML, and what merely resembles the above
      {"  1  2  3  4  5  6", ""},
      {"FF4.3 ", ""},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", ""},
      {"<SAORecordList>", ""},
      {"<htm>", ""},
      {"PK 12", ""},
      {"%PD", ""},
      {std::string("  0\0", 4), ""},
      {"", ""},
      {"   \r", ""},
  };
  for (const Case& c : cases) {
    // Printed with escapes, so that rows of control or zero bytes stay readable in a failure.
    SCOPED_TRACE(testing::PrintToString(c.first_line));
    // The span takes its length from the string, so NUL bytes inside a row reach the function.
    EXPECT_EQ(foreign_start(std::span<const char>(c.first_line.data(), c.first_line.size())),
              c.kind);
  }
}

TEST(ForeignStart, TheReportSaysWhatTheFileLooksLike) {
  const RunError html = foreign_file_error("d/x.SAO", "HTML");
  EXPECT_EQ(format_report(html),
            "\r\nsaotables(d/x.SAO line 1) : run-time error F6540: READ(d/x.SAO)\r\n"
            "- not an SAO or SAO-XML file: it begins like HTML\r\n");
  // This kind has a wording of its own, not "it begins like"; only the message is compared,
  // without the frame format_report puts around it.
  EXPECT_EQ(foreign_file_error("z.sao", "zero bytes").message,
            "not an SAO or SAO-XML file: its first line is all zero bytes");
}

}  // namespace
}  // namespace saotables
