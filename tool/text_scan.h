// Small scanners shared by the map listing, the frame lines and the trace
// pass. White space is space, tab, line feed, vertical tab, form feed and
// carriage return.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tool {

constexpr bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

namespace scan_tables {

// The value of each byte as a hexadecimal digit of either case, or -1.
constexpr std::array<std::int8_t, 256> make_hex_values() {
  std::array<std::int8_t, 256> values{};
  for (int c = 0; c < 256; ++c) {
    values[c] = c >= '0' && c <= '9'   ? static_cast<std::int8_t>(c - '0')
                : c >= 'a' && c <= 'f' ? static_cast<std::int8_t>(c - 'a' + 10)
                : c >= 'A' && c <= 'F' ? static_cast<std::int8_t>(c - 'A' + 10)
                                       : std::int8_t{-1};
  }
  return values;
}

constexpr std::array<bool, 256> make_white_space() {
  std::array<bool, 256> white{};
  for (int c = 0; c < 256; ++c) white[c] = is_white_space(static_cast<char>(c));
  return white;
}

inline constexpr std::array<std::int8_t, 256> HEX_VALUES = make_hex_values();
inline constexpr std::array<bool, 256> WHITE_SPACE = make_white_space();

}  // namespace scan_tables

constexpr int hex_digit_value(char c) { return scan_tables::HEX_VALUES[static_cast<unsigned char>(c)]; }

inline bool is_white_space_byte(char c) { return scan_tables::WHITE_SPACE[static_cast<unsigned char>(c)]; }

inline void skip_white_space(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && is_white_space_byte(text[length])) ++length;
  text.remove_prefix(length);
}

// Takes the run of characters up to the next white space.
inline std::string_view take_word(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && !is_white_space_byte(text[length])) ++length;
  const std::string_view word = text.substr(0, length);
  text.remove_prefix(length);
  return word;
}

// Takes a run of hexadecimal digits (either case) as a number modulo 2^32;
// nothing, and the text untouched, when it does not begin with a digit.
inline std::optional<std::uint32_t> take_hex(std::string_view& text) {
  std::uint32_t value = 0;
  std::size_t length = 0;
  while (length < text.size()) {
    const int digit = hex_digit_value(text[length]);
    if (digit < 0) break;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
    ++length;
  }
  if (length == 0) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

inline bool is_blank_line(std::string_view text) {
  skip_white_space(text);
  return text.empty();
}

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

}  // namespace tool
