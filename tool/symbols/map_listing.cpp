#include "tool/symbols/map_listing.h"

#include "tool/symbols/symbol_types.h"
#include "tool/symbols/words.h"

namespace tool {

namespace {

// SEGMENT:OFFSET with white space allowed after the colon; the text is left
// untouched when it does not hold a whole address.
std::optional<ListingAddress> take_address(std::string_view& text) {
  std::string_view rest = text;
  const std::optional<std::uint32_t> segment = take_hex(rest);
  if (!segment || rest.empty() || rest.front() != ':') return std::nullopt;
  rest.remove_prefix(1);
  skip_white_space(rest);
  const std::optional<std::uint32_t> offset = take_hex(rest);
  if (!offset) return std::nullopt;
  text = rest;
  return ListingAddress{static_cast<std::uint16_t>(*segment), static_cast<std::uint16_t>(*offset)};
}

}  // namespace

ListingLine parse_listing_line(std::string_view line, std::size_t name_limit) {
  ListingLine parsed;
  skip_white_space(line);
  parsed.address = take_address(line);
  skip_white_space(line);
  parsed.word = take_word(line).substr(0, name_limit);
  return parsed;
}

bool is_dropped_marker(std::string_view word) { return word == "Imp" || word == "Abs"; }

}  // namespace tool
