// Scanners of whole buffers for the trace pass: a text, a bare line feed,
// the classes of 32 bytes at once. Plain loops where the processor offers
// nothing faster; the same answers either way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tool/symbols/words.h"

namespace tool {

// The first place where `pattern` occurs in `text`, or npos.
std::size_t find_text(std::string_view text, std::string_view pattern);

// Finds a pattern without regard to the case of the letters A-Z: where the
// processor allows, by screening many places at once as find_text does;
// else skipping ahead by the last byte of each place tried (Horspool's
// rule), so that a search over a whole trace reads only a part of its
// bytes.
class CaselessSearch {
 public:
  constexpr explicit CaselessSearch(std::string_view pattern) : pattern_(pattern) {
    skips_.fill(static_cast<std::uint8_t>(pattern.size()));
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
      skips_[folded(pattern[i])] = static_cast<std::uint8_t>(pattern.size() - 1 - i);
    }
  }
  // The first place where the pattern occurs in `text` in any case, or npos.
  std::size_t find(std::string_view text) const;
  // The same by the skips alone, which find() falls back on; for the tests.
  std::size_t find_by_skips(std::string_view text) const;
  std::size_t size() const { return pattern_.size(); }

 private:
  bool matches_at(std::string_view text, std::size_t start) const;
  static constexpr unsigned char folded(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
  }

  std::string_view pattern_;  // of at most 255 bytes
  std::array<std::uint8_t, 256> skips_{};
};

// The first LF in `text` that does not end a CR LF pair (npos when there is
// none; an LF at the very start counts as one), and how many LFs come before
// it, so that a pass that copies free text counts its lines on the way.
struct LineFeedScan {
  std::size_t bare = std::string_view::npos;
  std::size_t line_feeds = 0;
};
LineFeedScan find_bare_line_feed(std::string_view text);

// The classes of CLASSIFIED_BYTES bytes, one bit per byte (bit i for byte i):
// white space, hexadecimal digits of either case, and LF. For reading short
// lines at once: their end, their words and their numbers.
constexpr std::size_t CLASSIFIED_BYTES = 32;
struct ByteClasses {
  std::uint32_t white = 0;
  std::uint32_t hex = 0;
  std::uint32_t line_feed = 0;
};
// Reads exactly CLASSIFIED_BYTES bytes from `at` on.
ByteClasses classify_bytes(const char* at);

// The same scans as plain loops, which the ones above fall back on where
// the processor offers nothing faster; the tests hold each pair against each
// other on every build.
namespace plain_scans {
std::size_t find_text(std::string_view text, std::string_view pattern);
LineFeedScan find_bare_line_feed(std::string_view text);
LineFeedScan find_bare_line_feed_from(std::string_view text, std::size_t at, LineFeedScan scan);
ByteClasses classify_bytes(const char* at);
}  // namespace plain_scans

}  // namespace tool
