// Text helpers shared by the configuration service: NUL-terminated texts in
// fixed buffers, and comparison that folds only the ASCII letters.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace config {

constexpr char fold_to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool equal_folded(std::string_view left, std::string_view right) {
  return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(),
                                                   [](char a, char b) { return fold_to_upper(a) == fold_to_upper(b); });
}

constexpr bool begins_with_folded(std::string_view text, std::string_view prefix) {
  return prefix.size() <= text.size() && equal_folded(text.substr(0, prefix.size()), prefix);
}

// The text held in a buffer: everything before its first NUL (the whole
// buffer when it has none).
template <std::size_t N>
constexpr std::string_view text_of(const std::array<char, N>& buffer) {
  const auto end = std::find(buffer.begin(), buffer.end(), '\0');
  return std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.begin()));
}

// Stores text in a buffer, cut to fit with its terminator.
template <std::size_t N>
constexpr void set_text(std::array<char, N>& buffer, std::string_view text) {
  static_assert(N > 0);
  const std::size_t count = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), count, buffer.begin());
  buffer[count] = '\0';
}

}  // namespace config
