#include "tool/symbol_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "host/text_reader.h"
#include "tool/map_listing.h"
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

void build_bucket_index(SymbolTable& table) {
  const std::vector<std::uint32_t>& keys = table.prefix_maximum;
  table.lowest_key = keys.front();
  const std::uint64_t range = std::uint64_t{keys.back()} - keys.front();
  table.bucket_shift = 0;
  while ((range >> table.bucket_shift) >= keys.size()) ++table.bucket_shift;
  const std::size_t buckets = static_cast<std::size_t>(range >> table.bucket_shift) + 1;
  table.bucket_start.resize(buckets + 1);
  std::size_t slot = 0;
  for (std::size_t bucket = 0; bucket <= buckets; ++bucket) {
    const std::uint64_t first_key = table.lowest_key + (std::uint64_t{bucket} << table.bucket_shift);
    while (slot < keys.size() && keys[slot] < first_key) ++slot;
    table.bucket_start[bucket] = static_cast<std::uint32_t>(slot);
  }
}

void build_lookup_index(SymbolTable& table) {
  table.prefix_maximum.resize(table.slots.size());
  std::uint32_t maximum = 0;
  for (std::size_t i = 0; i < table.slots.size(); ++i) {
    maximum = std::max(maximum, table.slots[i].key());
    table.prefix_maximum[i] = maximum;
  }
  build_bucket_index(table);
}

// The index of the first of the first `count` slots whose address is
// greater than the key; `count` when there is none. The answer lies between
// the starts of the key's bucket and of the next, since prefix maxima only
// grow: the slots before the first start are all lower, those from the
// second on all greater.
std::size_t first_greater(const SymbolTable& table, std::size_t count, std::uint32_t key) {
  const std::uint32_t* keys = table.prefix_maximum.data();
  if (count != table.prefix_maximum.size() || table.bucket_start.empty()) {
    return static_cast<std::size_t>(std::upper_bound(keys, keys + count, key) - keys);
  }
  if (key < table.lowest_key) return 0;
  const std::uint64_t bucket = std::uint64_t{key - table.lowest_key} >> table.bucket_shift;
  if (bucket + 1 >= table.bucket_start.size()) return count;
  // A bisection without branches on the keys, which random addresses would
  // mispredict: the part left holds the answer, or the place right after it.
  const std::uint32_t* part = keys + table.bucket_start[bucket];
  std::size_t length = table.bucket_start[bucket + 1] - table.bucket_start[bucket];
  if (length == 0) return static_cast<std::size_t>(part - keys);
  while (length > 1) {
    const std::size_t half = length / 2;
    part = part[half] <= key ? part + half : part;
    length -= half;
  }
  return static_cast<std::size_t>(part - keys) + (*part <= key ? 1 : 0);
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

constexpr std::string_view UPPER_DIGITS = "0123456789ABCDEF";
constexpr std::string_view LOWER_DIGITS = "0123456789abcdef";

// Four uppercase hexadecimal digits.
void write_hex4(char* out, std::uint16_t value) {
  for (int i = 3; i >= 0; --i, value >>= 4) out[i] = UPPER_DIGITS[value & 0xF];
}

// Lowercase hexadecimal digits without leading zeros; returns their count.
// Four places are always written, each on its own, which the caller has room
// for: the text is read back right away, and narrow stores read back as one
// wide load would stall.
std::size_t write_hex(char* out, std::uint16_t value) {
  const unsigned digits = value == 0 ? 1 : (static_cast<unsigned>(std::bit_width(value)) + 3) / 4;
  const std::uint32_t aligned = std::uint32_t{value} << (4 * (4 - digits));  // first digit at the top
  for (unsigned i = 0; i < 4; ++i) out[i] = LOWER_DIGITS[(aligned >> (12 - 4 * i)) & 0xF];
  return digits;
}

}  // namespace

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
  text.length = resolve_address(table, address, std::span<char, RESOLVED_TEXT_ROOM>(text.characters));
  return text.length;
}

std::size_t resolve_address(const SymbolTable& table, TraceAddress address, std::span<char, RESOLVED_TEXT_ROOM> text) {
  const std::uint16_t segment = shifted_right(static_cast<std::uint16_t>(address.selector - table.base), table.shift);
  const std::uint32_t key = (std::uint32_t{segment} << 16) | address.offset;
  const std::size_t count = std::min(table.count, table.prefix_maximum.size());
  const std::size_t index = first_greater(table, count, key);
  char* out = text.data();
  if (index == 0 || index == count) {
    write_hex4(out, segment);
    out[4] = ':';
    write_hex4(out + 5, address.offset);
    return 9;
  }
  const SymbolEntry& symbol = table.slots[index - 1];
  // The whole name area is copied, which the text has room for; only
  // name_length of it counts.
  static_assert(RESOLVED_TEXT_ROOM >= sizeof(symbol.name) + 1 + 4);
  std::memcpy(out, symbol.name.data(), sizeof(symbol.name));
  std::size_t length = symbol.name_length;
  out[length++] = '+';
  return length + write_hex(out + length, static_cast<std::uint16_t>(address.offset - symbol.offset));
}

void free_symbols(SymbolTable& table) { table = SymbolTable{}; }

}  // namespace tool
