/*
 * Checks a reader for 16-bit segmented memory and the two stack functions built on it, next_frame
 * and frame_info. Each test lays out bytes with Image, turns them into a MemoryImage and compares
 * the results with addresses worked out by hand. A read outside the image gives zero bytes and
 * sets a flag that stays set until it is cleared. The walk takes a zero link as its end, so that
 * flag is what tells a real end from a walk that ran off the image.
 */
#include "tool/stack_walk/stack_walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace {

using tool::FarAddress;
using tool::MemoryImage;

constexpr std::uint16_t STACK = 0x2000;
constexpr std::uint16_t CODE = 0x2010;  // 256 bytes past the stack segment's start

// A small image that starts at STACK:0000 and covers 512 bytes, enough for a
// few frames and, from 0x100 on, the code segment's first return sites.
class Image {
 public:
  explicit Image(std::size_t size = 0x200) : bytes_(size, 0) {}

  // Writes over what is there and returns the image, so that calls can be chained. The image does
  // not grow: at() throws on an index past the end, which turns a wrong layout into a test
  // failure.
  Image& put(std::size_t index, const std::vector<std::uint8_t>& values) {
    for (std::uint8_t value : values) {
      bytes_.at(index++) = value;
    }
    return *this;
  }
  Image& put_word(std::size_t index, std::uint16_t value) {
    return put(index, {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)});
  }
  // A frame at STACK:offset: link, return offset, return segment.
  Image& put_frame(std::uint16_t offset, std::uint16_t link, FarAddress return_address) {
    // The sums are computed as int and do not wrap at 64 KiB: a frame at FFFC would put its
    // segment at index 10000 in hex. A frame that crosses the segment end has to be laid out word
    // by word.
    return put_word(offset, link)
        .put_word(offset + 2, return_address.offset)
        .put_word(offset + 4, return_address.segment);
  }

  // With the default base an index into the bytes equals the offset in the stack segment.
  MemoryImage memory(FarAddress base = {STACK, 0}) const { return MemoryImage(bytes_, base); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// ---- The accessor ----

TEST(MemoryImage, ReadsBytesAndLowByteFirstWordsAtLinearAddresses) {
  Image image;
  image.put(0x10, {0x34, 0x12, 0xCD});
  MemoryImage memory = image.memory();
  EXPECT_EQ(memory.read_byte({STACK, 0x10}), 0x34);
  EXPECT_EQ(memory.read_word({STACK, 0x10}), 0x1234);
  EXPECT_EQ(memory.read_word({STACK, 0x11}), 0xCD12);
  // segment * 16 + offset: other spellings of the same place read the same bytes.
  EXPECT_EQ(memory.read_word({STACK + 1, 0x00}), 0x1234);
  // 1FFF * 10 + 20 is 20010 in hex, the same linear address as 2000:0010.
  EXPECT_EQ(memory.read_word({STACK - 1, 0x20}), 0x1234);
  EXPECT_FALSE(memory.read_outside());
}

TEST(MemoryImage, ABaseThatIsNotAtASegmentStart) {
  Image image(16);
  image.put(0, {0xAA, 0xBB});
  MemoryImage memory = image.memory({0x3000, 0x0007});
  EXPECT_EQ(memory.read_word({0x3000, 0x0007}), 0xBBAA);
  // The low byte at linear 30006 lies one before the base and reads as 0; the high byte is the
  // image's first, AA.
  EXPECT_EQ(memory.read_word({0x3000, 0x0006}), 0xAA00);  // its low byte lies before the image
  EXPECT_TRUE(memory.read_outside());
}

// One read and its result: a word read if the flag is true, otherwise a byte read, and whether it
// must set the outside flag.
struct EdgeRead {
  const char* what;
  FarAddress address;
  bool word;
  std::uint16_t expected;
  bool outside;
};

void PrintTo(const EdgeRead& read, std::ostream* out) { *out << read.what; }

class MemoryImageEdge : public ::testing::TestWithParam<EdgeRead> {};

// The image is 16 bytes at STACK:0000, each byte 0xA0 + its index.
TEST_P(MemoryImageEdge, ReadsZeroOutsideAndSaysSo) {
  const EdgeRead& c = GetParam();
  Image image(16);
  // Distinct, nonzero bytes show which index was read and cannot be mistaken for the zero of an
  // outside read.
  for (std::uint8_t i = 0; i < 16; ++i) {
    image.put(i, {static_cast<std::uint8_t>(0xA0 + i)});
  }
  MemoryImage memory = image.memory();
  const std::uint16_t value = c.word ? memory.read_word(c.address) : memory.read_byte(c.address);
  EXPECT_EQ(value, c.expected) << c.what;
  EXPECT_EQ(memory.read_outside(), c.outside) << c.what;
}

// A word that is half outside keeps the half that exists: AF as the low byte gives 00AF, A0 as the
// high byte gives A000. In the last case the low byte at 2000:FFFF is outside, and A000 proves
// that the high byte came from offset 0; without the wrap it would be 0 as well.
INSTANTIATE_TEST_SUITE_P(
    Reads, MemoryImageEdge,
    ::testing::Values(EdgeRead{"first byte", {STACK, 0x00}, false, 0xA0, false},
                      EdgeRead{"last byte", {STACK, 0x0F}, false, 0xAF, false},
                      EdgeRead{"byte just past the end", {STACK, 0x10}, false, 0, true},
                      EdgeRead{"byte just before the start", {STACK - 1, 0x0F}, false, 0, true},
                      EdgeRead{"byte far below the start", {0x0000, 0x0000}, false, 0, true},
                      EdgeRead{"byte past 1 MiB", {0xFFFF, 0xFFFF}, false, 0, true},
                      EdgeRead{"last whole word", {STACK, 0x0E}, true, 0xAFAE, false},
                      EdgeRead{"word straddling the end", {STACK, 0x0F}, true, 0x00AF, true},
                      EdgeRead{"word straddling the start", {STACK - 1, 0x0F}, true, 0xA000, true},
                      EdgeRead{"word wholly past the end", {STACK, 0x10}, true, 0, true},
                      // The high byte of a word at offset 0xFFFF is at offset 0 of
                      // the same segment, not 64 KiB further on.
                      EdgeRead{"word at the segment's last offset", {STACK, 0xFFFF}, true, 0xA000, true}));

TEST(MemoryImage, TheOutsideFlagStaysUntilCleared) {
  Image image(4);
  MemoryImage memory = image.memory();
  memory.read_byte({STACK, 4});
  // A good read after a bad one must leave the flag set, so a caller can do many reads and check
  // once.
  memory.read_byte({STACK, 0});
  EXPECT_TRUE(memory.read_outside());
  memory.clear_read_outside();
  EXPECT_FALSE(memory.read_outside());
  memory.read_word({STACK, 2});
  EXPECT_FALSE(memory.read_outside());
}

TEST(MemoryImage, AnEmptyImageReadsZeroEverywhere) {
  // Even the base address is outside when there are no bytes.
  MemoryImage memory({}, {STACK, 0});
  EXPECT_EQ(memory.read_word({STACK, 0}), 0);
  EXPECT_TRUE(memory.read_outside());
}

// ---- next_frame ----

constexpr FarAddress UNTOUCHED_CALLER{0xDEAD, 0xBEEF};
// Start values that the images do not hold, so a result that still has them was not stored by the
// call.
constexpr std::uint16_t UNTOUCHED = 0x5A5A;

TEST(NextFrame, TheOutermostFrameStoresLinkZeroAndNothingElse) {
  Image image;
  // The frame has a return address, yet the walk ends here: only the zero link decides.
  image.put_frame(0x40, 0, {CODE, 0x10});
  MemoryImage memory = image.memory();
  FarAddress caller = UNTOUCHED_CALLER;
  std::uint16_t link = UNTOUCHED;
  std::uint16_t current_offset = UNTOUCHED;
  EXPECT_EQ(tool::next_frame(memory, {STACK, 0x40}, caller, link, current_offset), 0);
  EXPECT_EQ(link, 0);
  EXPECT_EQ(caller, UNTOUCHED_CALLER);
  EXPECT_EQ(current_offset, UNTOUCHED);
  EXPECT_FALSE(memory.read_outside());
}

TEST(NextFrame, WalksAChainOfThreeFramesToItsEnd) {
  Image image;
  // The links lead from 20 to 38 to 50, where a zero ends the chain.
  image.put_frame(0x20, 0x38, {CODE, 0x10}).put_frame(0x38, 0x50, {CODE, 0x20}).put_frame(0x50, 0, {CODE, 0x30});
  MemoryImage memory = image.memory();

  FarAddress frame{STACK, 0x20};
  std::vector<std::uint16_t> links;
  std::vector<std::uint16_t> current_offsets;
  std::uint16_t link = UNTOUCHED;
  std::uint16_t current_offset = UNTOUCHED;
  // The walk writes the caller into the frame it steps from, as a caller would.
  for (int step = 0; step < 10; ++step) {
    // The same variable is both input and result, so the function must be finished with the
    // frame's address before it stores the caller. The limit of ten steps keeps a chain that never
    // ends from hanging the test.
    ASSERT_EQ(tool::next_frame(memory, frame, frame, link, current_offset), 0);
    links.push_back(link);
    current_offsets.push_back(current_offset);
    if (link == 0) {
      break;
    }
    EXPECT_EQ(frame, (FarAddress{STACK, link}));
  }
  EXPECT_EQ(links, (std::vector<std::uint16_t>{0x38, 0x50, 0}));
  // The last 38 is left over from the second step, because the final step stores only the link.
  EXPECT_EQ(current_offsets, (std::vector<std::uint16_t>{0x20, 0x38, 0x38}));
  EXPECT_EQ(frame, (FarAddress{STACK, 0x50}));  // the outermost frame
  EXPECT_FALSE(memory.read_outside());
}

TEST(NextFrame, AWalkThatLeavesTheImageEndsWithLinkZeroAndIsFlagged) {
  Image image(0x40);
  image.put_frame(0x10, 0x0100, {CODE, 0x10});  // the caller's frame lies past the image
  MemoryImage memory = image.memory();
  FarAddress frame{STACK, 0x10};
  std::uint16_t link = 0;
  std::uint16_t current_offset = 0;
  tool::next_frame(memory, frame, frame, link, current_offset);
  EXPECT_EQ(frame, (FarAddress{STACK, 0x0100}));
  // The first step reads the link but nothing at the address it leads to, so the flag is not set
  // until the next step.
  EXPECT_FALSE(memory.read_outside());

  tool::next_frame(memory, frame, frame, link, current_offset);
  EXPECT_EQ(link, 0);
  EXPECT_TRUE(memory.read_outside());  // not a real end of the chain
}

// ---- frame_info ----

struct ReturnSite {
  std::vector<std::uint8_t> bytes;
  std::uint16_t argument_bytes;
};

// Bytes are widened to int because a stream would print them as characters. The hex setting stays
// in force for the count at the end.
void PrintTo(const ReturnSite& site, std::ostream* out) {
  *out << std::hex;
  for (std::uint8_t byte : site.bytes) {
    *out << "0x" << int{byte} << ' ';
  }
  *out << "gives 0x" << site.argument_bytes;
}

class FrameInfo : public ::testing::TestWithParam<ReturnSite> {};

TEST_P(FrameInfo, TakesTheCountFromTheReturnSite) {
  const ReturnSite& c = GetParam();
  Image image;
  // The return site is CODE:0x0042, linear 0x20142, index 0x142 of the image.
  image.put_frame(0x30, 0x48, {CODE, 0x42}).put(0x142, c.bytes);
  MemoryImage memory = image.memory();

  FarAddress return_address{};
  // Starts nonzero, so the sites that give 0 also prove that the count was stored.
  std::uint16_t argument_bytes = UNTOUCHED;
  FarAddress argument_address{};
  tool::frame_info(memory, {STACK, 0x30}, return_address, argument_bytes, argument_address);
  EXPECT_EQ(return_address, (FarAddress{CODE, 0x42}));
  EXPECT_EQ(argument_bytes, c.argument_bytes);
  // The arguments start right after the link and the two return words: 30 + 6 = 36.
  EXPECT_EQ(argument_address, (FarAddress{STACK, 0x36}));
  EXPECT_FALSE(memory.read_outside());
}

// Two patterns give a count: 83 C4 with one byte, taken as unsigned, and 81 C4 with a word, low
// byte first, so 00 01 is 256. With sign extension the FF case would give FFFF, not 255. A
// difference in either of the first two bytes gives 0.
INSTANTIATE_TEST_SUITE_P(Sites, FrameInfo,
                         ::testing::Values(ReturnSite{{0x83, 0xC4, 0x06}, 6},
                                           ReturnSite{{0x83, 0xC4, 0xFF}, 255},  // not sign-extended
                                           ReturnSite{{0x83, 0xC4, 0x00}, 0}, ReturnSite{{0x81, 0xC4, 0x00, 0x01}, 256},
                                           ReturnSite{{0x81, 0xC4, 0x06, 0x00}, 6},
                                           ReturnSite{{0x81, 0xC4, 0xFF, 0xFF}, 0xFFFF},
                                           ReturnSite{{0x83, 0xC3, 0x06}, 0},  // adds to another register
                                           ReturnSite{{0x81, 0xC5, 0x06, 0x00}, 0}, ReturnSite{{0x82, 0xC4, 0x06}, 0},
                                           ReturnSite{{0xC4, 0x83, 0x06}, 0}, ReturnSite{{0x90, 0x90, 0x90}, 0}));

TEST(FrameInfo, OffsetsWrapWithinTheFrameSegment) {
  // A frame at STACK:0xFFFC: its return segment is at offset 0x0000 and its
  // first argument at 0x0002 of the same segment.
  Image image(0x10000);
  // The image covers the whole segment and nothing more, so a read that ran on past FFFF without
  // wrapping would leave it and set the flag.
  image.put_word(0xFFFC, 0x1234).put_word(0xFFFE, 0x0008).put_word(0x0000, STACK).put(0x0008, {0x83, 0xC4, 0x04});
  MemoryImage memory = image.memory();

  FarAddress return_address{};
  std::uint16_t argument_bytes = UNTOUCHED;
  FarAddress argument_address{};
  tool::frame_info(memory, {STACK, 0xFFFC}, return_address, argument_bytes, argument_address);
  EXPECT_EQ(return_address, (FarAddress{STACK, 0x0008}));
  EXPECT_EQ(argument_bytes, 4);
  EXPECT_EQ(argument_address, (FarAddress{STACK, 0x0002}));
  EXPECT_FALSE(memory.read_outside());
}

TEST(FrameInfo, AReturnSiteOutsideTheImageGivesCountZeroAndIsFlagged) {
  Image image;
  image.put_frame(0x30, 0, {0x9000, 0x0010});
  MemoryImage memory = image.memory();

  FarAddress return_address{};
  std::uint16_t argument_bytes = UNTOUCHED;
  FarAddress argument_address{};
  tool::frame_info(memory, {STACK, 0x30}, return_address, argument_bytes, argument_address);
  EXPECT_EQ(return_address, (FarAddress{0x9000, 0x0010}));
  // Outside bytes read as zero and match no pattern. The same 0 comes from a site that holds other
  // bytes, so only the flag tells the two apart.
  EXPECT_EQ(argument_bytes, 0);
  EXPECT_EQ(argument_address, (FarAddress{STACK, 0x36}));
  EXPECT_TRUE(memory.read_outside());
}

TEST(FrameInfo, AnImmediateThatStraddlesTheImageEndIsFlagged) {
  // 0x81 0xC4 and the immediate's low byte are the image's last three bytes.
  Image image(0x10);
  // The word's high byte would be at index 10, one past the end, and reads as 0. The count 0010
  // looks plausible, which is why the flag has to be checked as well.
  image.put_frame(0x00, 0, {STACK, 0x0D}).put(0x0D, {0x81, 0xC4, 0x10});
  MemoryImage memory = image.memory();

  FarAddress return_address{};
  std::uint16_t argument_bytes = UNTOUCHED;
  FarAddress argument_address{};
  tool::frame_info(memory, {STACK, 0x00}, return_address, argument_bytes, argument_address);
  EXPECT_EQ(argument_bytes, 0x0010);
  EXPECT_TRUE(memory.read_outside());
}

}  // namespace
