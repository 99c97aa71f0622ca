// The syntax shared by environment strings and configuration files:
// up to three blank-separated words, an equals sign, a value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/config_entry.h"
#include "config/config_status.h"

namespace config {

// One token of a NUL-terminated line, starting at rest: "=" alone, or a word
// that ends at NUL, tab, LF, space or "=". Blanks (tab and space) before and
// after the token are passed over; rest is left behind them. The line is
// never written.
void next_config_token(const char*& token_start, const char*& token_end, const char*& rest);

// Fills entry from a NUL-terminated line that may end in LF. Returns 1 when
// the line defines a variable (status then still tells whether its value was
// too long and left empty), 0 when it holds no entry.
std::uint16_t parse_config_line(ConfigStatus& status, const char* line, ConfigEntry& entry);

// The length of the value of a line that holds an entry, however long it
// is (0 for a line that holds none): what VALUE_TOO_LONG found too long.
std::size_t config_value_length(const char* line);

}  // namespace config
