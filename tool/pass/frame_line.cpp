#include "tool/pass/frame_line.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "tool/pass/text_scan.h"

namespace tool {

namespace {

// Digits beyond what fits are taken modulo 65536 (selector, offset) or
// modulo 2^32 (a single number).
std::optional<TraceAddress> take_trace_address(std::string_view& text) {
  const std::optional<std::uint32_t> first = take_hex(text);
  if (!first) return std::nullopt;
  if (text.empty() || text.front() != ':') {
    return TraceAddress{static_cast<std::uint16_t>(*first >> 16), static_cast<std::uint16_t>(*first)};
  }
  text.remove_prefix(1);
  skip_white_space(text);
  const std::uint32_t offset = take_hex(text).value_or(0);
  return TraceAddress{static_cast<std::uint16_t>(*first), static_cast<std::uint16_t>(offset)};
}

// The first place at or after `from` whose bit is set; 32 when none is.
unsigned first_bit_from(std::uint32_t bits, unsigned from) {
  return from >= 32 ? 32 : static_cast<unsigned>(std::countr_zero(bits & (~std::uint32_t{0} << from)));
}

// Four hexadecimal digits, known to be digits: a letter's low four bits
// are its value less 9, and it alone has bit 6 set. On a little-endian
// machine the four are converted side by side in one word.
std::uint16_t four_digits(const char* at) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, at, sizeof bytes);
    const std::uint32_t values = (bytes & 0x0F0F0F0F) + 9 * ((bytes >> 6) & 0x01010101);
    const std::uint32_t pairs = ((values & 0x000F000F) << 4) | ((values >> 8) & 0x000F000F);
    return static_cast<std::uint16_t>(((pairs & 0xFF) << 8) | (pairs >> 16));
  }
  std::uint16_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<unsigned char>(at[i]);
    value = static_cast<std::uint16_t>((value << 4) | ((c & 0xF) + 9 * (c >> 6)));
  }
  return value;
}

}  // namespace

bool parse_common_frame_line(std::string_view line, const ByteClasses& classes, FrameLine& frame) {
  assert(line.size() < CLASSIFIED_BYTES);
  const std::uint32_t inside = (std::uint32_t{1} << line.size()) - 1;
  // Past the line everything counts as white space, which ends its words.
  const std::uint32_t white = classes.white | ~inside;
  const std::uint32_t black = ~white;
  const unsigned word = first_bit_from(black, 0);
  const unsigned word_end = first_bit_from(white, word);
  if (word >= 32 || word_end - word > FIRST_WORD_WIDTH) return false;
  const unsigned address = first_bit_from(black, word_end);
  constexpr std::uint32_t DIGITS = 0x1EF;  // SSSS:OOOO, the colon left out
  if (address + 9 >= 32 || ((classes.hex & inside) >> address & DIGITS) != DIGITS || line[address + 4] != ':' ||
      (white >> (address + 9) & 1) == 0) {
    return false;
  }
  const unsigned third = first_bit_from(black, address + 9);
  const unsigned third_end = third >= 32 ? third : first_bit_from(white, third);
  frame.first_word = line.substr(word, word_end - word);
  frame.address = TraceAddress{four_digits(line.data() + address), four_digits(line.data() + address + 5)};
  // An empty third word still points into the line, where a copy of whole
  // words may read it.
  const std::size_t third_at = std::min<std::size_t>(third, line.size());
  frame.third_word = line.substr(third_at, third_end - third_at);
  return true;
}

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
