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
