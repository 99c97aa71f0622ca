#include "tool/symbol_table.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "host/text_reader.h"
#include "tool/map_listing.h"
#include "tool/open_home_map.h"
#include "tool/text_scan.h"

namespace tool {

namespace {

constexpr std::size_t MAP_PIECE = 127;
constexpr std::string_view LISTING_HEADER = "Publics by Value";

void store_name(SymbolEntry& slot, std::string_view name) {
  std::copy(name.begin(), name.end(), slot.name.begin());
  slot.name_length = static_cast<std::uint8_t>(name.size());
  slot.has_name = true;
}

// Reads the listing lines into the table. The current slot is the last one:
// a line marked Imp or Abs leaves it current, so that the next line is read
// over it, and what remains current at the end is the terminating slot.
void read_listing(SymbolTable& table, host::TextReader& map) {
  table.slots.assign(1, SymbolEntry{});
  while (const std::optional<std::string_view> line = map.read_piece(MAP_PIECE)) {
    if (is_blank_line(*line)) break;
    const ListingLine listed = parse_listing_line(*line);
    SymbolEntry& current = table.slots.back();
    if (listed.address) {
      current.segment = listed.address->segment;
      current.offset = listed.address->offset;
    }
    store_name(current, listed.word);
    if (!is_dropped_marker(listed.word)) table.slots.emplace_back();
  }
  SymbolEntry& terminating = table.slots.back();
  terminating.has_name = false;
  terminating.name_length = 0;
}

void build_lookup_index(SymbolTable& table) {
  table.prefix_maximum.resize(table.slots.size());
  std::uint32_t maximum = 0;
  for (std::size_t i = 0; i < table.slots.size(); ++i) {
    maximum = std::max(maximum, table.slots[i].key());
    table.prefix_maximum[i] = maximum;
  }
}

bool skip_to_listing(host::TextReader& map) {
  while (const std::optional<std::string_view> line = map.read_piece(MAP_PIECE)) {
    if (line->find(LISTING_HEADER) != std::string_view::npos) return true;
  }
  return false;
}

std::uint16_t shifted_left(std::uint16_t value, std::uint16_t shift) {
  return shift >= 16 ? 0 : static_cast<std::uint16_t>(value << shift);
}

std::uint16_t shifted_right(std::uint16_t value, std::uint16_t shift) {
  return shift >= 16 ? 0 : static_cast<std::uint16_t>(value >> shift);
}

std::optional<std::size_t> find_anchor(SymbolTable& table, std::string_view anchor) {
  if (table.anchor_name == anchor) return table.anchor_index;
  table.anchor_name = std::string(anchor);
  table.anchor_index.reset();
  // The search ends at the terminating slot, which has no name.
  const std::size_t stored = table.slots.empty() ? 0 : table.slots.size() - 1;
  for (std::size_t i = 0; i < stored; ++i) {
    if (table.slots[i].name_view() == anchor) {
      table.anchor_index = i;
      break;
    }
  }
  return table.anchor_index;
}

std::size_t write_hex(char* out, std::uint16_t value, bool upper, bool leading_zeros) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::size_t length = 0;
  for (int shift = 12; shift >= 0; shift -= 4) {
    const unsigned digit = (value >> shift) & 0xF;
    if (digit == 0 && length == 0 && !leading_zeros && shift > 0) continue;
    out[length++] = digits[digit];
  }
  return length;
}

}  // namespace

bool load_map(SymbolTable& table, host::Host& host, std::string_view path) {
  std::unique_ptr<host::File> file = host.open_dos_path(path);
  if (file == nullptr) file = open_home_map(host, path);
  if (file == nullptr) return false;
  return load_map_from(table, std::move(file));
}

bool load_map_from(SymbolTable& table, std::unique_ptr<host::File> file) {
  host::TextReader map(std::move(file));
  free_symbols(table);
  bool loaded = skip_to_listing(map);
  if (loaded) {
    map.read_piece(MAP_PIECE);  // the line under the header is thrown away
    try {
      read_listing(table, map);
      build_lookup_index(table);
    } catch (const std::bad_alloc&) {
      loaded = false;  // a listing too large for memory loads nothing
    }
  }
  // A read error is a failure wherever it happened; the end of the file is not.
  if (map.failed()) loaded = false;
  map.close();
  if (!loaded) free_symbols(table);
  return loaded;
}

std::size_t resolve_address(SymbolTable& table, TraceAddress address, std::uint16_t shift, std::string_view anchor) {
  table.shift = shift;
  if (const std::optional<std::size_t> index = find_anchor(table, anchor)) {
    table.base = static_cast<std::uint16_t>(address.selector - shifted_left(table.slots[*index].segment, shift));
  }
  table.count = table.slots.size();
  return table.count;
}

std::size_t resolve_address(const SymbolTable& table, TraceAddress address, ResolvedText& text) {
  const std::uint16_t segment = shifted_right(static_cast<std::uint16_t>(address.selector - table.base), table.shift);
  const std::uint32_t key = (std::uint32_t{segment} << 16) | address.offset;
  const std::size_t count = std::min(table.count, table.prefix_maximum.size());
  const auto first_greater = std::upper_bound(table.prefix_maximum.begin(), table.prefix_maximum.begin() + count, key);
  const std::size_t index = static_cast<std::size_t>(first_greater - table.prefix_maximum.begin());
  char* out = text.characters.data();
  if (index == 0 || index == count) {
    std::size_t length = write_hex(out, segment, true, true);
    out[length++] = ':';
    length += write_hex(out + length, address.offset, true, true);
    text.length = length;
    return length;
  }
  const SymbolEntry& symbol = table.slots[index - 1];
  std::memcpy(out, symbol.name.data(), symbol.name_length);
  std::size_t length = symbol.name_length;
  out[length++] = '+';
  length += write_hex(out + length, static_cast<std::uint16_t>(address.offset - symbol.offset), false, false);
  text.length = length;
  return length;
}

void free_symbols(SymbolTable& table) { table = SymbolTable{}; }

}  // namespace tool
