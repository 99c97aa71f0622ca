/*
 * Compares each text scanner with its plain version or with a simple loop written here, and where
 * it can with std::string_view::find. The texts are random but drawn from few characters, so that
 * matches, near matches and line ends come up often. Lengths from 0 to 199 move the end of the
 * text past every offset in a block, and fixed seeds make a failure repeatable.
 */
#include "tool/pass/text_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace {

// The screening scanners against their plain loops and against the
// standard library, on texts of every length around their block sizes and
// with the sought bytes at every place. Every build runs both kinds, the
// sanitizers' too.
TEST(TextScan, FindTextFindsTheFirstPlaceAsASearchDoes) {
  const std::string_view pattern = "Call Stack Trace";
  std::mt19937 random(7);
  for (std::size_t length = 0; length < 200; ++length) {
    for (int round = 0; round < 20; ++round) {
      std::string text(length, '.');
      // Only characters of the pattern and a full stop are used, so many places begin like a match
      // and then break off.
      for (char& c : text) c = "Ce .lS"[random() % 6];
      // Plants up to two copies, which may overlap and spoil each other. The expected place is
      // therefore searched for, not remembered.
      for (int copies = round % 3; copies > 0 && length >= pattern.size(); --copies) {
        text.replace(random() % (length - pattern.size() + 1), pattern.size(), pattern);
      }
      // Puts a copy in the last place where one fits, which a scan by blocks could miss at its
      // tail.
      if (round % 5 == 4 && length >= pattern.size()) text.replace(length - pattern.size(), pattern.size(), pattern);
      ASSERT_EQ(tool::find_text(text, pattern), text.find(pattern)) << "length " << length << " round " << round;
      ASSERT_EQ(tool::plain_scans::find_text(text, pattern), text.find(pattern));
    }
  }
}

TEST(TextScan, CaselessSearchFindsTheFirstPlaceInAnyCase) {
  const std::string_view pattern = "Call Stack Trace";
  const tool::CaselessSearch search(pattern);
  const auto by_loop = [&](std::string_view text) {
    const auto folded = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at) {
      std::size_t i = 0;
      while (i < pattern.size() && folded(text[at + i]) == folded(pattern[i])) ++i;
      if (i == pattern.size()) return at;
    }
    return std::string_view::npos;
  };
  std::mt19937 random(10);
  // Bytes that differ from the pattern's only in bit 5 ('@' and '`', '\0' and
  // ' ') must not match: only the letters have a case.
  const std::string_view alphabet("cAlLsTkRe \0@`.CaLlStKrE", 24);
  for (std::size_t length = 0; length < 200; ++length) {
    for (int round = 0; round < 30; ++round) {
      std::string text(length, '.');
      for (char& c : text) c = alphabet[random() % alphabet.size()];
      if (round % 3 == 1 && length >= pattern.size()) {
        std::string variant(pattern);
        // Flipping bit 5 changes the case of a letter, C (0x43) to c (0x63). The blank is left
        // alone, since the flip would make it a NUL and spoil the match.
        for (char& c : variant) c = random() % 2 == 0 && c != ' ' ? static_cast<char>(c ^ 0x20) : c;
        text.replace(random() % (length - pattern.size() + 1), pattern.size(), variant);
      }
      ASSERT_EQ(search.find(text), by_loop(text)) << "length " << length << " round " << round;
      // The search by skips is called directly as well, so it is checked whichever way find takes.
      ASSERT_EQ(search.find_by_skips(text), by_loop(text)) << "length " << length << " round " << round;
    }
  }
  // The length is given because the literal holds a NUL. The first 16 characters differ from the
  // pattern only in that NUL, so the match is the one at 17.
  EXPECT_EQ(search.find(std::string_view("Call Stack\0Trace CALL STACK TRACE", 33)), 17u);
  EXPECT_EQ(search.find("Call`Stack Trace"), std::string_view::npos);
}

TEST(TextScan, FindBareLineFeedSkipsCrLfPairsAndCountsThem) {
  // States the rule plainly: a line feed is bare at the start of the text or after anything but a
  // CR, and only the pairs before it are counted. For "a\r\nb\n" that gives a bare one at 4 and a
  // count of 1.
  const auto bare_by_loop = [](std::string_view text) {
    tool::LineFeedScan scan;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\n') continue;
      if (i == 0 || text[i - 1] != '\r') {
        scan.bare = i;
        break;
      }
      ++scan.line_feeds;
    }
    return scan;
  };
  std::mt19937 random(8);
  for (std::size_t length = 0; length < 200; ++length) {
    for (int round = 0; round < 20; ++round) {
      std::string text(length, 'x');
      // A quarter of the bytes are CRs. Line feeds thin out from one in two of the others in round
      // 0 to one in 21 in round 19, which gives longer stretches without one.
      for (char& c : text) c = random() % 4 == 0 ? '\r' : (random() % (round + 2) == 0 ? '\n' : 'x');
      const tool::LineFeedScan expected = bare_by_loop(text);
      for (const tool::LineFeedScan& scan :
           {tool::find_bare_line_feed(text), tool::plain_scans::find_bare_line_feed(text)}) {
        ASSERT_EQ(scan.bare, expected.bare) << "length " << length << " round " << round;
        ASSERT_EQ(scan.line_feeds, expected.line_feeds) << "length " << length << " round " << round;
      }
    }
  }
}

TEST(TextScan, ClassifyBytesMarksWhiteSpaceHexDigitsAndLineFeeds) {
  std::mt19937 random(9);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(tool::CLASSIFIED_BYTES, '\0');
    // In the first 256 rounds the byte at each position runs through all 256 values, so every
    // value is tried in every place; later rounds mix them at random.
    for (char& c : bytes) c = static_cast<char>(round < 256 ? (round + (&c - bytes.data())) : random());
    const tool::ByteClasses classes = tool::classify_bytes(bytes.data());
    const tool::ByteClasses plain = tool::plain_scans::classify_bytes(bytes.data());
    ASSERT_EQ(classes.white, plain.white);
    ASSERT_EQ(classes.hex, plain.hex);
    ASSERT_EQ(classes.line_feed, plain.line_feed);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      // Bit i stands for byte i, and the classes must agree with the functions that judge a single
      // character.
      ASSERT_EQ((classes.white >> i) & 1, tool::is_white_space(c) ? 1u : 0u) << int(c);
      ASSERT_EQ((classes.hex >> i) & 1, tool::hex_digit_value(c) >= 0 ? 1u : 0u) << int(c);
      ASSERT_EQ((classes.line_feed >> i) & 1, c == '\n' ? 1u : 0u) << int(c);
    }
  }
}

}  // namespace
