// One line of the "Publics by Value" listing of a linker map:
//   [white space] SEGMENT:[white space]OFFSET [white space] NAME ...
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tool/symbols/symbol_types.h"

namespace tool {

struct ListingAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

struct ListingLine {
  std::optional<ListingAddress> address;  // none when the line has no address
  std::string_view word;                  // cut to `name_limit` characters; may be empty
};

ListingLine parse_listing_line(std::string_view line, std::size_t name_limit = MAX_SYMBOL_NAME);

// Whether the word marks a line that gives no entry: an imported or an
// absolute symbol.
bool is_dropped_marker(std::string_view word);

}  // namespace tool
