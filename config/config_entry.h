// One parsed configuration line: [qualifier1] [qualifier2] name = value.
#pragma once

#include <array>

#include "config/config_limits.h"

namespace config {

// Each field is a NUL-terminated text of at most WORD_SIZE or VALUE_SIZE
// characters, terminator included; an entry is copied whole.
struct ConfigEntry {
  std::array<char, WORD_SIZE> qualifier1;
  std::array<char, WORD_SIZE> qualifier2;
  std::array<char, WORD_SIZE> name;
  std::array<char, VALUE_SIZE> value;
};

}  // namespace config
