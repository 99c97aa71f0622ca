// The configuration variables of the product family: built-in values and the
// shortest abbreviation under which each name is recognised.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace config {

struct DefaultRow {
  std::string_view name;  // full name, upper case
  std::uint16_t min_length;
  std::string_view default_value;  // may be empty; "d:" stands for the current drive
};

// The 24 rows in table order.
std::span<const DefaultRow> defaults_table();

// Completes the possibly abbreviated name held in name (a buffer of size
// characters, terminator included) to the full name of the first row it
// abbreviates. Returns that row's min_length, or 0 with the buffer unchanged.
std::uint16_t complete_config_name(char* name, std::uint16_t size);

}  // namespace config
