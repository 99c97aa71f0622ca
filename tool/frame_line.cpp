/*
 * Takes a line apart from left to right: each step removes its field from the front of the same
 * view, so the order of the calls is the order of the fields. The words returned are views, so the
 * line's text must outlive them.
 */
#include "tool/frame_line.h"

#include "tool/text_scan.h"

namespace tool {

namespace {

// Digits beyond what fits are taken modulo 65536 (selector, offset) or
// modulo 2^32 (a single number).
std::optional<TraceAddress> take_trace_address(std::string_view& text) {
  const std::optional<std::uint32_t> first = take_hex(text);
  if (!first) return std::nullopt;
  if (text.empty() || text.front() != ':') {
    // Without a colon the one number holds both halves: 0012ABCD gives 0012 and ABCD.
    return TraceAddress{static_cast<std::uint16_t>(*first >> 16), static_cast<std::uint16_t>(*first)};
  }
  text.remove_prefix(1);
  skip_white_space(text);
  // A colon with no digits after it still makes an address, with offset 0.
  const std::uint32_t offset = take_hex(text).value_or(0);
  return TraceAddress{static_cast<std::uint16_t>(*first), static_cast<std::uint16_t>(offset)};
}

}  // namespace

std::optional<FrameLine> parse_frame_line(std::string_view line) {
  skip_white_space(line);
  FrameLine frame;
  frame.first_word = take_word(line);
  if (frame.first_word.empty() || frame.first_word.size() > FIRST_WORD_WIDTH) return std::nullopt;
  skip_white_space(line);
  const std::optional<TraceAddress> address = take_trace_address(line);
  if (!address) return std::nullopt;
  frame.address = *address;
  skip_white_space(line);
  frame.third_word = take_word(line);
  return frame;
}

}  // namespace tool
