// The symbol table: the public symbols of the server's linker map, with an
// index over their addresses. Once loaded it is only read: the calibration
// that relates trace selectors to its segments belongs to whoever resolves
// addresses (tool/symbols/resolve_address.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "tool/symbols/symbol_types.h"

namespace tool {

// One slot of the table. Names are byte strings (a NUL is an ordinary byte).
// A name longer than MAX_SYMBOL_NAME (loaded with full names) has its first
// characters here and is kept whole by the table (SymbolTable::name_of).
struct SymbolEntry {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
  std::uint8_t name_length = 0;  // of the whole name
  bool has_name = false;         // the terminating slot has no name
  std::array<char, MAX_SYMBOL_NAME> name{};

  // The name as cut to MAX_SYMBOL_NAME characters.
  std::string_view name_view() const { return {name.data(), std::min<std::size_t>(name_length, name.size())}; }
  // The address as one number: segment first, then offset.
  std::uint32_t key() const { return (std::uint32_t{segment} << 16) | offset; }
};

// The names longer than MAX_SYMBOL_NAME, kept whole: the name of slot i
// begins at at[i] in `text`. Both are empty when no name is that long.
struct LongNames {
  std::string text;
  std::vector<std::size_t> at;
};

class SymbolTable {
 public:
  // The stored entries in listing order, then the terminating slot.
  const std::vector<SymbolEntry>& slots() const { return slots_; }

  // Takes the slots as loaded (the terminating slot last), and the names
  // longer than their slots hold, and builds the index over them.
  void assign(std::vector<SymbolEntry> slots, LongNames long_names = {});

  // The whole name of a slot.
  std::string_view name_of(std::size_t slot) const {
    const SymbolEntry& entry = slots_[slot];
    if (entry.name_length <= MAX_SYMBOL_NAME) return entry.name_view();
    return std::string_view(long_names_.text).substr(long_names_.at[slot], entry.name_length);
  }

  // The first stored entry of that name, searched from slot 0 on; none when
  // no stored entry has it.
  std::optional<std::size_t> find_entry(std::string_view name) const;

  // The index of the first slot whose address (SymbolEntry::key) is greater
  // than `key`: what a scan from slot 0 over all slots finds; the number of
  // slots when none is. The table must have slots.
  std::size_t first_slot_above(std::uint32_t key) const;

 private:
  std::vector<SymbolEntry> slots_;
  LongNames long_names_;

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
// finds the file first.) Names are cut to MAX_SYMBOL_NAME characters unless
// asked for FULL.
MapLoad load_map_from(SymbolTable& table, std::unique_ptr<host::File> file, SymbolNames names = SymbolNames::CUT);

// Empties the table.
void free_symbols(SymbolTable& table);

}  // namespace tool
