// Small scanners shared by the map listing and the frame lines. White space
// is space, tab, line feed, vertical tab, form feed and carriage return.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tool {

constexpr bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

inline void skip_white_space(std::string_view& text) {
  while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
}

// Takes the run of characters up to the next white space.
inline std::string_view take_word(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && !is_white_space(text[length])) ++length;
  const std::string_view word = text.substr(0, length);
  text.remove_prefix(length);
  return word;
}

// Takes a run of hexadecimal digits (either case) as a number modulo 2^32;
// nothing, and the text untouched, when it does not begin with a digit.
inline std::optional<std::uint32_t> take_hex(std::string_view& text) {
  if (text.empty() || hex_digit_value(text.front()) < 0) return std::nullopt;
  std::uint32_t value = 0;
  while (!text.empty() && hex_digit_value(text.front()) >= 0) {
    value = (value << 4) | static_cast<std::uint32_t>(hex_digit_value(text.front()));
    text.remove_prefix(1);
  }
  return value;
}

inline bool is_blank_line(std::string_view text) {
  skip_white_space(text);
  return text.empty();
}

}  // namespace tool
