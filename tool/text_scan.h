// Small scanners shared by the map listing, the frame lines and the trace
// pass. White space is space, tab, line feed, vertical tab, form feed and
// carriage return.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TRACESYM_HAS_SSE2 1
#endif

namespace tool {

constexpr bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

namespace scan_tables {

// The value of each byte as a hexadecimal digit of either case, or -1.
constexpr std::array<std::int8_t, 256> make_hex_values() {
  std::array<std::int8_t, 256> values{};
  for (int c = 0; c < 256; ++c) {
    values[c] = c >= '0' && c <= '9' ? static_cast<std::int8_t>(c - '0')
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

// The first place where `pattern` occurs in `text`, or npos. Every line of a
// trace is searched for the section header, so where the processor allows,
// sixteen starting places at a time are screened on the pattern's first and
// last characters, and only those that pass are compared in full.
inline std::size_t find_text(std::string_view text, std::string_view pattern) {
#ifdef TRACESYM_HAS_SSE2
  constexpr std::size_t LANES = 16;
  if (pattern.size() >= 2 && text.size() >= pattern.size() + LANES - 1) {
    const std::size_t last = pattern.size() - 1;
    const std::size_t final_block = text.size() - last - LANES;
    const __m128i first_char = _mm_set1_epi8(pattern.front());
    const __m128i last_char = _mm_set1_epi8(pattern.back());
    // The final block may overlap the one before it, so that no place is
    // left over; places seen twice hold no match.
    for (std::size_t at = 0;; at = std::min(at + LANES, final_block)) {
      const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      const __m128i lasts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + last));
      auto hits = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(firsts, first_char), _mm_cmpeq_epi8(lasts, last_char))));
      for (; hits != 0; hits &= hits - 1) {
        const std::size_t start = at + static_cast<std::size_t>(std::countr_zero(hits));
        if (std::memcmp(text.data() + start + 1, pattern.data() + 1, last - 1) == 0) return start;
      }
      if (at == final_block) return std::string_view::npos;
    }
  }
#endif
  return text.find(pattern);
}

// The first LF in `text` that does not end a CR LF pair, or npos. An LF at
// the very start counts as one.
inline std::size_t find_bare_line_feed(std::string_view text) {
  if (text.empty()) return std::string_view::npos;
  if (text.front() == '\n') return 0;
  std::size_t at = 1;
#ifdef TRACESYM_HAS_SSE2
  constexpr std::size_t LANES = 16;
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  for (; at + LANES <= text.size(); at += LANES) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at - 1));
    const auto bare = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_andnot_si128(_mm_cmpeq_epi8(before, carriage_return), _mm_cmpeq_epi8(here, line_feed))));
    if (bare != 0) return at + static_cast<std::size_t>(std::countr_zero(bare));
  }
#endif
  for (std::size_t lf = text.find('\n', at); lf != std::string_view::npos; lf = text.find('\n', lf + 1)) {
    if (text[lf - 1] != '\r') return lf;
  }
  return std::string_view::npos;
}

}  // namespace tool
