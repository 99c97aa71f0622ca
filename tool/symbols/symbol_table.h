// The symbol table: the public symbols of the server's linker map, with an
// index over their addresses. Once loaded it is only read: the calibration
// that relates trace selectors to its segments belongs to whoever resolves
// addresses (tool/symbols/resolve_address.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "tool/symbols/symbol_types.h"

namespace tool {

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

class SymbolTable {
 public:
  // The stored entries in listing order, then the terminating slot.
  const std::vector<SymbolEntry>& slots() const { return slots_; }

  // Takes the slots as loaded (the terminating slot last) and builds the
  // index over them.
  void assign(std::vector<SymbolEntry> slots);

  // The first stored entry of that name, searched from slot 0 on; none when
  // no stored entry has it.
  std::optional<std::size_t> find_entry(std::string_view name) const;

  // The index of the first slot whose address (SymbolEntry::key) is greater
  // than `key`: what a scan from slot 0 over all slots finds; the number of
  // slots when none is. The table must have slots.
  std::size_t first_slot_above(std::uint32_t key) const;

 private:
  std::vector<SymbolEntry> slots_;

  // The address index; see assign() for what it holds.
  std::vector<std::uint32_t> prefix_maximum_;
  std::vector<std::uint32_t> bucket_start_;
  std::uint32_t lowest_key_ = 0;
  std::uint32_t highest_key_ = 0;
  unsigned bucket_shift_ = 0;
  // Whether some bucket holds more slots than a lookup compares at once.
  bool long_buckets_ = false;
};

// What loading a map came to.
enum class MapLoadStatus { LOADED, NO_LISTING, READ_FAILED, OUT_OF_MEMORY };
struct MapLoad {
  MapLoadStatus status = MapLoadStatus::NO_LISTING;
  int error = 0;  // the host's error number of a failed read; 0 when unknown
  bool loaded() const { return status == MapLoadStatus::LOADED; }
};

// Loads the listing from a map file that is already open and closes it. The
// table is empty unless it loaded. (load_map in tool/symbols/map_search.h
// finds the file first.)
MapLoad load_map_from(SymbolTable& table, std::unique_ptr<host::File> file);

// Empties the table.
void free_symbols(SymbolTable& table);

}  // namespace tool
