// One parsed configuration line: [qualifier1] [qualifier2] name = value.
#pragma once

#include <array>
#include <cstddef>

namespace config {

// Field widths, terminator included: a word holds at most 24 characters and a
// value at most 255.
inline constexpr std::size_t WORD_SIZE = 25;
inline constexpr std::size_t VALUE_SIZE = 256;

// Each field is a NUL-terminated text; an entry is copied whole.
struct ConfigEntry {
  std::array<char, WORD_SIZE> qualifier1;
  std::array<char, WORD_SIZE> qualifier2;
  std::array<char, WORD_SIZE> name;
  std::array<char, VALUE_SIZE> value;
};

}  // namespace config
