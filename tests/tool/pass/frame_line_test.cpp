/*
 * Checks two ways of reading a frame line against each other. A table of lines with known fields
 * pins down the general parse first; then the fast read, which works from the byte classes of a
 * block, is held against it on chosen and on random lines. The fast read may refuse a line, but
 * when it accepts one, all its fields must equal those of the general parse.
 */
#include "tool/pass/frame_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tool/pass/text_scan.h"

namespace {

struct FrameCase {
  const char* line;
  const char* first_word;
  std::uint16_t selector;
  std::uint16_t offset;
  const char* third_word;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << ::testing::PrintToString(std::string(c.line)); }

class ParseFrameLine : public ::testing::TestWithParam<FrameCase> {};

// The frame has to exist before its fields are read, so its presence is asserted, while the fields
// are only expected and a failure shows all that differ.
TEST_P(ParseFrameLine, ReadsTheThreeFields) {
  const FrameCase& c = GetParam();
  const std::optional<tool::FrameLine> frame = tool::parse_frame_line(c.line);
  ASSERT_TRUE(frame.has_value()) << c.line;
  EXPECT_EQ(frame->first_word, c.first_word);
  EXPECT_EQ(frame->address.selector, c.selector);
  EXPECT_EQ(frame->address.offset, c.offset);
  EXPECT_EQ(frame->third_word, c.third_word);
}

// Two pairs show where the limits lie. 01345 has five digits and reads as 1345, while 013G ends at
// the G, giving 13 and the third word G. With 1234500000134 only the last eight digits count,
// 00000134, so the selector is 0 and the offset 0134.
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

// Six characters are the most a first word may have, as SIXSIX above and SEVENCH here show. An
// address must begin with a hexadecimal digit, so a colon, a minus sign or an X refuses the line.
TEST(ParseFrameLine, UnreadableLines) {
  for (const char* line : {"", "\n", "\t\r\n", "SEVENCH 002F:0134 X\n", "F1\n", "F1 :0134\n", "F1 XYZ\n", "F1 -1:2"}) {
    EXPECT_FALSE(tool::parse_frame_line(line).has_value()) << '"' << line << '"';
  }
}

// The fast read of the common shape gives what the general parse gives,
// whenever it reads a line at all, and it reads the lines of that shape.
// Lines are given in 32 bytes, the rest filled with bytes that would change
// the result if they were read.
std::optional<tool::FrameLine> common_frame(const std::string& line, char filler) {
  // The frame's views point into this room, which the caller reads at once.
  thread_local std::string room;
  // The filler lets the classification read a full block even when the line is empty. The next
  // call on the same thread overwrites the room, so a frame must be compared before another line
  // is read.
  room = line + std::string(2 * tool::CLASSIFIED_BYTES, filler);
  // The view ends with the line and leaves the filler out, although the classes computed below
  // cover it as well.
  const std::string_view text(room.data(), line.size());
  tool::FrameLine frame;
  if (!tool::parse_common_frame_line(text, tool::classify_bytes(room.data()), frame)) return std::nullopt;
  return frame;
}

void expect_same_frame(const std::string& line, const tool::FrameLine& fast) {
  const std::optional<tool::FrameLine> general = tool::parse_frame_line(line);
  ASSERT_TRUE(general.has_value()) << '"' << line << '"';
  EXPECT_EQ(fast.first_word, general->first_word) << '"' << line << '"';
  EXPECT_EQ(fast.address.selector, general->address.selector) << '"' << line << '"';
  EXPECT_EQ(fast.address.offset, general->address.offset) << '"' << line << '"';
  EXPECT_EQ(fast.third_word, general->third_word) << '"' << line << '"';
}

// Each filler tempts the read past the end in its own way: an A would lengthen a number or a word,
// a blank would end one, and a line feed would end the line. The last line has 30 characters and a
// third word that runs to its end.
TEST(ParseCommonFrameLine, ReadsTheCommonShapeAsTheGeneralParseDoes) {
  for (const std::string& line :
       std::vector<std::string>{"#0     002F:0134  1F9A", "#12 aBcD:EfA9 w", "  SIXSIX\t0047:0000", "a 0000:0000 b c",
                                "F1\v002F:0134\r", "x 1234:5678 " + std::string(18, 't')}) {
    for (const char filler : {'A', ' ', '\n'}) {
      const std::optional<tool::FrameLine> fast = common_frame(line, filler);
      ASSERT_TRUE(fast.has_value()) << '"' << line << '"';
      expect_same_frame(line, *fast);
    }
  }
}

// The lines miss the shape narrowly, with three or five digits, a blank after the colon, no colon,
// or a letter right behind the offset. Some of them are good frames for the general parse, such as
// 002F:01345 with offset 1345, so the fast read must refuse rather than guess.
TEST(ParseCommonFrameLine, LeavesEveryOtherLineToTheGeneralParse) {
  for (const std::string& line :
       std::vector<std::string>{"", " ", "SEVENCH 002F:0134 X", "F1 002F:01345 X", "F1 02F:0134 X", "F1 002F: 0134 X",
                                "F1 002F0134 X", "F1 002F:0134X", "F1 002F:013G"}) {
    EXPECT_FALSE(common_frame(line, 'A').has_value()) << '"' << line << '"';
  }
}

TEST(ParseCommonFrameLine, RandomLinesReadAsTheGeneralParseReadsThem) {
  std::mt19937 random(11);
  const std::string alphabet = "0123456789abcdefABCDEFG: \t\r\v#x";
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    // Stays below CLASSIFIED_BYTES, so the classes always cover the whole line.
    const std::size_t length = random() % tool::CLASSIFIED_BYTES;
    for (std::size_t i = 0; i < length; ++i) line += alphabet[random() % alphabet.size()];
    // Chance alone would hardly ever form an address, so half the rounds try to plant one of 11
    // characters. The minimum of 12 keeps the divisor at 1 or more.
    if (round % 2 == 0 && length >= 12) line.replace(random() % (length - 11), 11, " 0A2f:B19C ");
    // A refusal is no failure here; only an accepted line is compared. The filler changes with
    // each round.
    if (const std::optional<tool::FrameLine> fast = common_frame(line, "A \n"[round % 3]))
      expect_same_frame(line, *fast);
  }
}

}  // namespace
