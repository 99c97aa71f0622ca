// One line of the "Publics by Value" listing of a linker map:
//   [white space] SEGMENT:[white space]OFFSET [white space] NAME ...
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tool {

struct ListingAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

struct ListingLine {
  std::optional<ListingAddress> address;  // none when the line has no address
  std::string_view word;                  // cut to 12 characters; may be empty
};

ListingLine parse_listing_line(std::string_view line);

// Whether the word marks a line that gives no entry: an imported or an
// absolute symbol.
bool is_dropped_marker(std::string_view word);

}  // namespace tool
