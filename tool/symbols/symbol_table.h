// The symbol table: the public symbols of the server's linker map, and the
// resolver that turns a trace address (selector:offset) into SYMBOL+offset.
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

// Text that a lookup writes: a name, "+" and four hexadecimal digits, or the
// nine characters of SSSS:OOOO. With names cut to MAX_SYMBOL_NAME it has at
// most SHORT_RESOLVED_TEXT characters; with full names up to
// RESOLVED_TEXT_ROOM.
constexpr std::size_t SHORT_RESOLVED_TEXT = 20;
constexpr std::size_t RESOLVED_TEXT_ROOM = MAX_LISTED_NAME + 1 + 4;
static_assert(SHORT_RESOLVED_TEXT >= MAX_SYMBOL_NAME + 1 + 4);

// The names longer than MAX_SYMBOL_NAME, kept whole: the name of slot i
// begins at at[i] in `text`. Both are empty when no name is that long.
struct LongNames {
  std::string text;
  std::vector<std::size_t> at;
};

struct ResolvedText {
  std::array<char, RESOLVED_TEXT_ROOM> characters{};
  std::size_t length = 0;
  std::string_view view() const { return {characters.data(), length}; }
};

// How selectors relate to the map's segment numbers, as a calibration
// fixed them: selector = base + (segment << shift), in 16-bit arithmetic.
// `count` is the number of slots a lookup examines, from slot 0 on: 0 until
// the first calibration, then the number of slots.
struct Calibration {
  std::size_t count = 0;
  std::uint16_t base = 0;
  std::uint16_t shift = 0;
  friend bool operator==(const Calibration&, const Calibration&) = default;
};

class SymbolTable {
 public:
  // The stored entries in listing order, then the terminating slot.
  const std::vector<SymbolEntry>& slots() const { return slots_; }
  std::size_t count() const { return calibration_.count; }
  std::uint16_t base() const { return calibration_.base; }
  std::uint16_t shift() const { return calibration_.shift; }
  const Calibration& calibration() const { return calibration_; }

  // Takes the slots as loaded (the terminating slot last), and the names
  // longer than their slots hold, and builds the lookup index over them;
  // the calibration starts again from zero.
  void assign(std::vector<SymbolEntry> slots, LongNames long_names = {});
  // The whole name of a slot.
  std::string_view name_of(std::size_t slot) const {
    const SymbolEntry& entry = slots_[slot];
    if (entry.name_length <= MAX_SYMBOL_NAME) return entry.name_view();
    return std::string_view(long_names_.text).substr(long_names_.at[slot], entry.name_length);
  }
  // The table's own calibration, as resolve_address makes it.
  std::size_t calibrate(TraceAddress address, std::uint16_t shift, std::string_view anchor);
  void lookup(TraceAddress address, ResolvedText& text) const { lookup(calibration_, address, text); }

  // The same on a calibration held elsewhere, for passes that run side by
  // side over one table: the first stored entry of that name; the
  // calibration that `address` gives, from `from`, with that entry as the
  // anchor; a lookup under a calibration (count 0 or the number of slots).
  std::optional<std::size_t> find_entry(std::string_view name) const;
  Calibration calibrated(const Calibration& from, TraceAddress address, std::uint16_t shift,
                         std::optional<std::size_t> anchor) const;
  void lookup(const Calibration& calibration, TraceAddress address, ResolvedText& text) const;
  // The slot whose name a lookup writes; none for the raw form.
  std::optional<std::size_t> entry_at(const Calibration& calibration, TraceAddress address) const;
  // Takes over a calibration made elsewhere.
  void set_calibration(const Calibration& calibration);

 private:
  // The pass forms its frame lines right in the output's buffer.
  friend class TraceRewriter;
  // A lookup that writes its text at `out`, into room of RESOLVED_TEXT_ROOM
  // bytes, all of which it may overwrite (with names cut to
  // MAX_SYMBOL_NAME, only the first SHORT_RESOLVED_TEXT); returns the
  // text's length.
  std::size_t lookup_into(const Calibration& calibration, TraceAddress address, char* out) const;
  std::size_t first_greater(std::size_t count, std::uint32_t key) const;

  std::vector<SymbolEntry> slots_;
  LongNames long_names_;
  Calibration calibration_;

  // The lookup index, built by assign() and read only by lookup(); see
  // there for what it holds.
  std::vector<std::uint32_t> prefix_maximum_;
  std::vector<std::uint32_t> bucket_start_;
  std::uint32_t lowest_key_ = 0;
  std::uint32_t highest_key_ = 0;
  unsigned bucket_shift_ = 0;
  // Whether some bucket holds more slots than a lookup compares at once.
  bool long_buckets_ = false;
  // The last anchor looked up, and the index of its entry, since every
  // section of a trace calibrates on the same anchor.
  std::optional<std::string> anchor_name_;
  std::optional<std::size_t> anchor_index_;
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
