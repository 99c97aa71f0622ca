// The symbol table: the public symbols of the server's linker map, and the
// resolver that turns a trace address (selector:offset) into SYMBOL+offset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace tool {

// A raw protected-mode address as a trace writes it: SSSS:OOOO.
struct TraceAddress {
  std::uint16_t selector = 0;
  std::uint16_t offset = 0;
};

constexpr std::size_t MAX_SYMBOL_NAME = 12;

// One slot of the table. Names are byte strings (a NUL is an ordinary byte).
struct SymbolEntry {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
  std::uint8_t name_length = 0;
  bool has_name = false;  // the terminating slot has no name
  std::array<char, MAX_SYMBOL_NAME> name{};

  std::string_view name_view() const { return {name.data(), name_length}; }
  // The address as one number: segment first, then offset.
  std::uint32_t key() const { return (std::uint32_t{segment} << 16) | offset; }
};

struct SymbolTable {
  // The stored entries in listing order, then the terminating slot.
  std::vector<SymbolEntry> slots;
  // Slots a lookup examines, from slot 0 on; 0 until the first calibration.
  std::size_t count = 0;
  // selector = base + (segment << shift), in 16-bit arithmetic.
  std::uint16_t base = 0;
  std::uint16_t shift = 0;

  // prefix_maximum[i] is the greatest key among slots 0..i. The first slot
  // whose address exceeds a given one is the first whose prefix maximum does,
  // so a bisection finds what the scan from slot 0 finds, sorted or not.
  std::vector<std::uint32_t> prefix_maximum;
  // A coarse index that narrows the bisection: the keys from the lowest
  // prefix maximum on fall into buckets of 1 << bucket_shift keys, about one
  // bucket per slot, and bucket_start[b] is the first slot whose prefix
  // maximum reaches bucket b; the last element is the number of slots.
  std::vector<std::uint32_t> bucket_start;
  std::uint32_t lowest_key = 0;
  unsigned bucket_shift = 0;
  // The last anchor looked up, and the index of its entry, since every
  // section of a trace calibrates on the same anchor.
  std::optional<std::string> anchor_name;
  std::optional<std::size_t> anchor_index;
};

// Text that a lookup writes: at most 12 name characters, "+" and four
// hexadecimal digits, or the nine characters of SSSS:OOOO.
constexpr std::size_t RESOLVED_TEXT_ROOM = 20;

struct ResolvedText {
  std::array<char, RESOLVED_TEXT_ROOM> characters{};
  std::size_t length = 0;
  std::string_view view() const { return {characters.data(), length}; }
};

// Loads the listing from a map file that is already open. False when it has
// no listing or cannot be read; the table is then empty. (load_map in
// tool/map_search.h finds the file first.)
bool load_map_from(SymbolTable& table, std::unique_ptr<host::File> file);

// Calibration: the selector of `address` is taken to lie in the segment of
// the first entry named `anchor`, and segments to lie 1 << shift selector
// values apart. Returns the new count.
std::size_t resolve_address(SymbolTable& table, TraceAddress address, std::uint16_t shift, std::string_view anchor);

// Lookup: writes "%s+%x" for the entry at or below the address, or the raw
// form "%04X:%04X" of the translated segment and the offset. Returns the
// number of characters written.
std::size_t resolve_address(const SymbolTable& table, TraceAddress address, ResolvedText& text);
// The same into room of that size anywhere (a rewritten frame line); the
// characters past the count returned may be overwritten too.
std::size_t resolve_address(const SymbolTable& table, TraceAddress address, std::span<char, RESOLVED_TEXT_ROOM> text);

// Empties the table.
void free_symbols(SymbolTable& table);

}  // namespace tool
