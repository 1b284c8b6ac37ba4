#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

#include "report/formatted_write.hpp"
#include "support/captured_fd.hpp"

namespace saotables {
namespace {

using testing::CapturedFd;

// What the console shows for one free-form write at the start of a run, line end included.
std::string shown(std::initializer_list<OutputItem> items) {
  CapturedFd captured;
  Console console{captured.fd(), "CON"};
  write_free_form(console, std::span<const OutputItem>(items.begin(), items.size()));
  console_end_run(console);
  return captured.bytes();
}

std::string blanks(std::size_t count) { return std::string(count, ' '); }

TEST(FreeFormWrite, TextsStandAsTheyAre) {
  EXPECT_EQ(shown({text_item("Enter name of input file.")}), "Enter name of input file.\r\n");
  EXPECT_EQ(shown({text_item("      - Enter 1 for Manual scaling ")}),
            "      - Enter 1 for Manual scaling \r\n");
  // 54 + 12 characters: one record of 67 with its blank, 66 shown
  const std::string first(54, 'a');
  const std::string second(12, 'b');
  EXPECT_EQ(shown({text_item(first), text_item(second)}), first + second + "\r\n");
  EXPECT_EQ(shown({}), "\r\n");
  EXPECT_EQ(shown({text_item("")}), "\r\n");
}

TEST(FreeFormWrite, IntegersInElevenColumnsTwelveAfterAnInteger) {
  EXPECT_EQ(shown({text_item("   Warning md("), integer_item(5), text_item(")=)"),
                   integer_item(251)}),
            "   Warning md(" + blanks(10) + "5)=)" + blanks(8) + "251\r\n");
  EXPECT_EQ(shown({integer_item(5), integer_item(251)}), blanks(10) + "5" + blanks(9) + "251\r\n");
  EXPECT_EQ(shown({integer_item(-32768)}), blanks(5) + "-32768\r\n");
  EXPECT_EQ(shown({integer_item(INT32_MIN)}), "-2147483648\r\n");
}

TEST(FreeFormWrite, TextsSplitAtTheRoomLeft) {
  // exactly 79 characters fill the first record; the empty one after it is an empty line
  const std::string full(79, 'x');
  EXPECT_EQ(shown({text_item(full)}), full + "\r\n\r\n");
  EXPECT_EQ(shown({text_item(std::string(78, 'x'))}), std::string(78, 'x') + "\r\n");
  EXPECT_EQ(shown({text_item(std::string(80, 'x'))}), full + "\r\nx\r\n");
  EXPECT_EQ(shown({text_item(std::string(160, 'x'))}), full + "\r\n" + full + "\r\nxx\r\n");
  EXPECT_EQ(shown({text_item(std::string(70, 'a')), text_item(std::string(12, 'b'))}),
            std::string(70, 'a') + std::string(9, 'b') + "\r\nbbb\r\n");
}

TEST(FreeFormWrite, IntegersThatDoNotFitBeginTheNextRecord) {
  // 67 characters leave 12 of room: an I11 fits; 68 leave 11: it begins the next record,
  // its first blank serving as that record's carriage control
  const std::string text67(67, 't');
  EXPECT_EQ(shown({text_item(text67), integer_item(5)}), text67 + blanks(10) + "5\r\n");
  const std::string text68(68, 't');
  EXPECT_EQ(shown({text_item(text68), integer_item(5)}), text68 + "\r\n" + blanks(9) + "5\r\n");
  // after a wrapped integer the record has 69 columns of room
  EXPECT_EQ(shown({text_item(text68), integer_item(5), text_item(std::string(70, 'r'))}),
            text68 + "\r\n" + blanks(9) + "5" + std::string(69, 'r') + "\r\nr\r\n");
}

TEST(FreeFormWrite, RealsAreNotConsoleItems) {
  CapturedFd captured;
  Console console{captured.fd(), "CON"};
  const std::array items{real_item(1.0F)};
  EXPECT_THROW(write_free_form(console, items), std::logic_error);
}

}  // namespace
}  // namespace saotables
