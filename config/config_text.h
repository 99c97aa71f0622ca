// Text helpers shared by the configuration service: NUL-terminated texts in
// fixed buffers, and the host's comparison that folds only the ASCII letters.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "host/ascii_case.h"

namespace config {

using host::begins_with_ignoring_ascii_case;
using host::equal_ignoring_ascii_case;
using host::fold_ascii_upper;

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
