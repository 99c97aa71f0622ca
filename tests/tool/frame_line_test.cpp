/*
 * Gives single lines to tool::parse_frame_line and checks the first word, the two 16-bit halves of
 * the address and the third word, or that no frame comes back. Readable lines stand in a table
 * that runs through one parameterised test; refused lines go through a loop in a test of their
 * own.
 */
#include "tool/frame_line.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct FrameCase {
  const char* line;
  const char* first_word;
  std::uint16_t selector;
  std::uint16_t offset;
  const char* third_word;
};

// Printing through a std::string escapes tabs and line ends, so they can be seen in a failure's
// text.
void PrintTo(const FrameCase& c, std::ostream* out) { *out << ::testing::PrintToString(std::string(c.line)); }

class ParseFrameLine : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ParseFrameLine, ReadsTheThreeFields) {
  const FrameCase& c = GetParam();
  const std::optional<tool::FrameLine> frame = tool::parse_frame_line(c.line);
  ASSERT_TRUE(frame.has_value()) << c.line;
  EXPECT_EQ(frame->first_word, c.first_word);
  EXPECT_EQ(frame->address.selector, c.selector);
  EXPECT_EQ(frame->address.offset, c.offset);
  EXPECT_EQ(frame->third_word, c.third_word);
}

// Digits are hexadecimal and the low ones win: 10134 keeps 0134. Without a colon one number is
// split in two, so 002F0134 gives 002F and 0134, and a lone 002F is all offset. A number stops at
// the first other character, which begins the third word: 00G2:0134 leaves G2:0134.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ParseFrameLine,
    ::testing::Values(
        FrameCase{"#0     002F:0134  1F9A\n", "#0", 0x2F, 0x134, "1F9A"},
        FrameCase{"\t F1 2f:a3c BP extra words\n", "F1", 0x2F, 0xA3C, "BP"},
        FrameCase{"F1 002F:  0134 X", "F1", 0x2F, 0x134, "X"},  // white space after the colon
        FrameCase{"F1\v002F:0134\r\n", "F1", 0x2F, 0x134, ""},
        FrameCase{"F1 002F0134 X\n", "F1", 0x2F, 0x134, "X"},          // one 32-bit number
        FrameCase{"F1 12345002F:10134 X", "F1", 0x002F, 0x0134, "X"},  // modulo 65536
        FrameCase{"F1 1234500000134 X", "F1", 0x0000, 0x0134, "X"},    // modulo 2^32
        FrameCase{"SIXSIX 1:2", "SIXSIX", 1, 2, ""}, FrameCase{"F1 002F: X", "F1", 0x2F, 0, "X"},
        FrameCase{"F1 002F :0134", "F1", 0, 0x2F, ":0134"},
        // Near the common SSSS:OOOO shape: the digits around it
        // decide how it reads.
        FrameCase{"F1 002F:0134", "F1", 0x2F, 0x134, ""}, FrameCase{"F1 aBcD:EfA9 w", "F1", 0xABCD, 0xEFA9, "w"},
        FrameCase{"F1 002F:01345 X", "F1", 0x2F, 0x1345, "X"}, FrameCase{"F1 002F:013G X", "F1", 0x2F, 0x13, "G"},
        FrameCase{"F1 00G2:0134 X", "F1", 0, 0, "G2:0134"}, FrameCase{"F1 002F:0134:5", "F1", 0x2F, 0x134, ":5"},
        FrameCase{"F1 002F:0134\n", "F1", 0x2F, 0x134, ""}));

// SEVENCH has one character more than SIXSIX, which still reads. The later lines lack an address
// or begin it with no hexadecimal digit.
TEST(ParseFrameLine, UnreadableLines) {
  for (const char* line : {"", "\n", "\t\r\n", "SEVENCH 002F:0134 X\n", "F1\n", "F1 :0134\n", "F1 XYZ\n", "F1 -1:2"}) {
    EXPECT_FALSE(tool::parse_frame_line(line).has_value()) << '"' << line << '"';
  }
}

}  // namespace
