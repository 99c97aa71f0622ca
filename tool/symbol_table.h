// The symbol table: the public symbols of the server's linker map, and the
// resolver that turns a trace address (selector:offset) into SYMBOL+offset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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

// Text that a lookup writes: at most 12 name characters, "+" and four
// hexadecimal digits, or the nine characters of SSSS:OOOO.
constexpr std::size_t RESOLVED_TEXT_ROOM = 20;

struct ResolvedText {
  std::array<char, RESOLVED_TEXT_ROOM> characters{};
  std::size_t length = 0;
  std::string_view view() const { return {characters.data(), length}; }
};

class SymbolTable {
 public:
  // The stored entries in listing order, then the terminating slot.
  const std::vector<SymbolEntry>& slots() const { return slots_; }
  // Slots a lookup examines, from slot 0 on; 0 until the first calibration.
  std::size_t count() const { return count_; }
  // selector = base + (segment << shift), in 16-bit arithmetic.
  std::uint16_t base() const { return base_; }
  std::uint16_t shift() const { return shift_; }

  // Takes the slots as loaded (the terminating slot last) and builds the
  // lookup index over them; the calibration starts again from zero.
  void assign(std::vector<SymbolEntry> slots);
  std::size_t calibrate(TraceAddress address, std::uint16_t shift, std::string_view anchor);
  void lookup(TraceAddress address, ResolvedText& text) const;

 private:
  std::size_t first_greater(std::uint32_t key) const;
  std::optional<std::size_t> find_anchor(std::string_view anchor);

  std::vector<SymbolEntry> slots_;
  std::size_t count_ = 0;
  std::uint16_t base_ = 0;
  std::uint16_t shift_ = 0;

  // The lookup index, built by assign() and read only by lookup(); see
  // there for what it holds.
  std::vector<std::uint32_t> prefix_maximum_;
  std::vector<std::uint32_t> bucket_start_;
  std::uint32_t lowest_key_ = 0;
  unsigned bucket_shift_ = 0;
  // The last anchor looked up, and the index of its entry, since every
  // section of a trace calibrates on the same anchor.
  std::optional<std::string> anchor_name_;
  std::optional<std::size_t> anchor_index_;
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

// Empties the table.
void free_symbols(SymbolTable& table);

}  // namespace tool
