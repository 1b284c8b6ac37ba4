/*
 * Checks how a parsed format lays out a list of items in the three places a formatted write can
 * go: a fixed span of characters, a buffered output file and the console. One helper writes into a
 * five-character cell and returns it; the other writes to a captured descriptor, flushes and
 * returns the bytes. The expectations pin down the blanks owed by nX, the early end when items run
 * out, and the return to the start of the format when items remain. Errors are checked by number
 * and by target name, which is "internal" for a span.
 */
#include "report/formatted_write.hpp"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/run_error_of.hpp"
#include "support/captured_fd.hpp"

namespace saotables {
namespace {

using testing::CapturedFd;
using testing::expect_write_error;

// A five-character table cell with a former content that must not show through.
std::string cell_of(std::string_view notation, std::initializer_list<OutputItem> items) {
  std::string cell = "#####";
  write_formatted(std::span<char>(cell.data(), cell.size()), parse_output_format(notation),
                  std::span<const OutputItem>(items.begin(), items.size()));
  return cell;
}

// The bytes a formatted write gives in the output file.
std::string file_bytes(std::string_view notation, std::span<const OutputItem> items) {
  // The flush has to come before the bytes are read, because records wait in the file's buffer
  // until then.
  CapturedFd captured;
  OutputFile file = make_output_file(captured.fd(), "pages.txt", OutputDevice::file, nullptr);
  write_formatted(file, parse_output_format(notation), items);
  flush_output_file(file);
  return captured.bytes();
}

// Lets a test pass a braced list. The span only views the list's array, which lasts until the
// caller's full expression ends.
std::string file_bytes(std::string_view notation, std::initializer_list<OutputItem> items) {
  return file_bytes(notation, std::span<const OutputItem>(items.begin(), items.size()));
}

TEST(FormattedWriteCell, TableCells) {
  EXPECT_EQ(cell_of("1X I2 2X", {integer_item(7)}), "  7  ");
  EXPECT_EQ(cell_of("1X I2 2X", {integer_item(31)}), " 31  ");
  EXPECT_EQ(cell_of("I3 2A1", {integer_item(123), text_item("/"), text_item(" ")}), "123/ ");
  EXPECT_EQ(cell_of("I3 2A1", {integer_item(-5), text_item("D"), text_item("A")}), " -5DA");
  EXPECT_EQ(cell_of("I3 2X", {integer_item(55)}), " 55  ");
  EXPECT_EQ(cell_of("I3 2X", {integer_item(1000)}), "***  ");
  EXPECT_EQ(cell_of("A5", {text_item("  abc")}), "  abc");
  // Fewer items than the format wants: the write ends at the first field without an item.
  EXPECT_EQ(cell_of("I3 2A1", {integer_item(8)}), "  8  ");
  // With no item at all the cell still comes out blank, so the write clears the whole span and not
  // just the columns of its fields.
  EXPECT_EQ(cell_of("I3 2A1", {}), "     ");
}

TEST(FormattedWriteCell, OverflowIsAnError) {
  // The closure copies the views but not the items behind them, so it has to be called within the
  // statement that makes it.
  const auto write = [](std::string_view notation, std::initializer_list<OutputItem> items) {
    return [=] { cell_of(notation, items); };
  };
  // a field past the end, blanks owed before a field past the end, a second record
  expect_write_error(write("I3 I3", {integer_item(1), integer_item(2)}), 6600, "internal");
  // The integer takes columns 1 to 3 and the blanks would fill 4 to 6, so the text would land in
  // column 7 of a five-column cell.
  expect_write_error(write("I3 3X A1", {integer_item(1), text_item("x")}), 6600, "internal");
  expect_write_error(write("A", {text_item("sixsix")}), 6600, "internal");
  expect_write_error(write("I3 /", {integer_item(1)}), 6600, "internal");
  // The second item makes the format start over in a new record, and a cell holds just one.
  expect_write_error(write("I1", {integer_item(1), integer_item(2)}), 6600, "internal");
  // blanks owed at the end are dropped, so they never overflow
  EXPECT_EQ(cell_of("I3 9X", {integer_item(1)}), "  1  ");
}

// The error number follows the kind of the item, not the descriptor it meets: 6207 for an integer,
// 6205 for a text, 6206 for a real.
TEST(FormattedWrite, ItemKindMustMatchItsDescriptor) {
  const struct {
    const char* notation;
    OutputItem item;
    int number;
  } cases[] = {
      {"A5", integer_item(1), 6207},  {"F5.1", integer_item(1), 6207},
      {"I3", text_item("a"), 6205},   {"F5.1", text_item("a"), 6205},
      {"I3", real_item(1.0F), 6206},  {"A", real_item(1.0F), 6206},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notation);
    const std::array items{c.item};
    expect_write_error([&] { file_bytes(c.notation, items); }, c.number, "pages.txt");
    std::array<char, 5> cell{};
    expect_write_error(
        [&] { write_formatted(std::span(cell), parse_output_format(c.notation), items); },
        c.number, "internal");
  }
}

TEST(FormattedWriteFile, RecordsOfThePages) {
  // A slash ends a record and so does the end of the write, hence three empty records from two
  // slashes.
  EXPECT_EQ(file_bytes("/ /", {}), "\r\n\r\n\r\n");
  EXPECT_EQ(file_bytes("A 50X A", {text_item(" Day"), text_item(" Time in UT")}),
            " Day" + std::string(50, ' ') + " Time in UT\r\n");

  std::vector<OutputItem> cells;
  std::string line;
  for (int i = 0; i < 25; ++i) {
    static constexpr std::array<std::string_view, 3> kCells{"  1  ", " 123D", "     "};
    cells.push_back(text_item(kCells[static_cast<std::size_t>(i % 3)]));
    line += kCells[static_cast<std::size_t>(i % 3)];
  }
  EXPECT_EQ(file_bytes("25A5", cells), line + "\r\n");
  EXPECT_EQ(line.size(), 125U);

  const std::array header{text_item("\f"), text_item("Tromso"), text_item("foF2"),
                          text_item(" in "), text_item("0.1 MHz")};
  // Texts are right-justified in a given width: "Tromso" has 6 characters, so A30 puts 24 blanks
  // before it. Plain A takes the text's own length.
  EXPECT_EQ(file_bytes("A1 5X A30 5X A10 A A10", header),
            "\f     " + std::string(24, ' ') + "Tromso" + "     " + "      foF2" + " in " +
                "   0.1 MHz\r\n");
  const std::array position{text_item("Station"), text_item(" Lat "), real_item(69.6F),
                            text_item(" Long "), real_item(-19.2F), text_item("     January"),
                            text_item(" "), integer_item(1999)};
  EXPECT_EQ(file_bytes("5X A30 A F5.1 A F5.1 A12 A I4", position),
            "     " + std::string(23, ' ') + "Station Lat  69.6 Long -19.2     January 1999\r\n");
}

TEST(FormattedWriteFile, BlanksOwedAndTheEndOfAWrite) {
  // nX is written only before a later field of the same record
  EXPECT_EQ(file_bytes("A 5X", {text_item("ab")}), "ab\r\n");
  EXPECT_EQ(file_bytes("5X A", {text_item("ab")}), "     ab\r\n");
  // The write stops at I3 for want of an item, so the 3X before it is dropped.
  EXPECT_EQ(file_bytes("A 3X I3 2X A", {text_item("ab")}), "ab\r\n");
  EXPECT_EQ(file_bytes("A 3X I3 2X A", {text_item("ab"), integer_item(5)}), "ab     5\r\n");
  // The slash drops the 3X still owed, while the 2X after it belongs to the new record.
  EXPECT_EQ(file_bytes("A 3X / 2X A", {text_item("ab"), text_item("cd")}), "ab\r\n  cd\r\n");
  // after the last item the descriptors up to the next data descriptor are carried out
  EXPECT_EQ(file_bytes("A / / A", {text_item("ab")}), "ab\r\n\r\n\r\n");
  EXPECT_EQ(file_bytes("25A5", {}), "\r\n");
  // a repeat count takes up to r items
  EXPECT_EQ(file_bytes("3I2 A", {integer_item(1), integer_item(2)}), " 1 2\r\n");
}

TEST(FormattedWriteFile, FormatReversionWhenItemsRemain) {
  EXPECT_EQ(file_bytes("I3", {integer_item(1), integer_item(2), integer_item(3)}),
            "  1\r\n  2\r\n  3\r\n");
  // Both the slash and the end of the format end a record, so an empty one follows each number.
  EXPECT_EQ(file_bytes("I3 /", {integer_item(1), integer_item(2)}), "  1\r\n\r\n  2\r\n\r\n");
  EXPECT_EQ(file_bytes("2X A 4X", {text_item("a"), text_item("b")}), "  a\r\n  b\r\n");
  // Without a data descriptor no pass over the format could ever use up the item, so this is an
  // error and not an endless loop.
  EXPECT_THROW(file_bytes("2X /", {text_item("a")}), std::logic_error);
}

TEST(FormattedWriteFile, RecordLongerThanTheRecordLength) {
  const std::string text(9000, 'x');
  EXPECT_EQ(file_bytes("A", {text_item(text)}), text + "\r\n");
  // The one blank makes 9001 characters, just past the 9000 that the line above shows to be
  // accepted.
  expect_write_error([&] { file_bytes("1X A", {text_item(text)}); }, 6600, "pages.txt");
}

// The first character of a console record is carriage control and is not shown: the form feed
// vanishes, the 1X blank is used up before " 7", and "0" gives an empty line before "two".
TEST(FormattedWriteConsole, RecordsInTheConsoleForm) {
  CapturedFd captured;
  Console console{captured.fd(), "CON"};
  write_formatted(console, parse_output_format("A1 A"),
                  std::array{text_item("\f"), text_item("Page")});
  write_formatted(console, parse_output_format("1X I2 / A"),
                  std::array{integer_item(7), text_item("0two")});
  console_end_run(console);
  EXPECT_EQ(captured.bytes(), "Page\r\n 7\r\n\r\ntwo\r\n");
}

}  // namespace
}  // namespace saotables
