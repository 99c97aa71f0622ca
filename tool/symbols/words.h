// The words of map listings and frame lines: both read white space, words
// and hexadecimal numbers by the same rules. White space is space, tab, line
// feed, vertical tab, form feed and carriage return.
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

}  // namespace tool
