// Address resolution over a loaded symbol table, in its two modes: a
// calibration fixes how the trace's selectors relate to the map's segment
// numbers, and a lookup turns an address into SYMBOL+offset under it. The
// calibration is the caller's own value, so that passes side by side share
// one table that nobody writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tool/symbols/symbol_table.h"
#include "tool/symbols/symbol_types.h"

namespace tool {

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

// Text that a lookup writes: a name, "+" and four hexadecimal digits, or the
// nine characters of SSSS:OOOO. With names cut to MAX_SYMBOL_NAME it has at
// most SHORT_RESOLVED_TEXT characters; with full names up to
// RESOLVED_TEXT_ROOM.
constexpr std::size_t SHORT_RESOLVED_TEXT = 20;
constexpr std::size_t RESOLVED_TEXT_ROOM = MAX_LISTED_NAME + 1 + 4;
static_assert(SHORT_RESOLVED_TEXT >= MAX_SYMBOL_NAME + 1 + 4);

struct ResolvedText {
  std::array<char, RESOLVED_TEXT_ROOM> characters{};
  std::size_t length = 0;
  std::string_view view() const { return {characters.data(), length}; }
};

// Calibration: the selector of `address` is taken to lie in the segment of
// the first entry named `anchor`, and segments to lie 1 << shift selector
// values apart. Sets the shift and the count, and the base when the anchor
// is found (else the base stays); returns the new count.
std::size_t resolve_address(const SymbolTable& table, Calibration& calibration, TraceAddress address,
                            std::uint16_t shift, std::string_view anchor);

// The anchor of many calibrations, searched for once: a pass calibrates
// every section on the same name, and the search runs from slot 0 through
// the table.
struct CalibrationAnchor {
  CalibrationAnchor(const SymbolTable& table, std::string_view name) : entry(table.find_entry(name)) {}
  std::optional<std::size_t> entry;  // none when the map lacks the name
};

// The same calibration on an anchor searched for before.
std::size_t resolve_address(const SymbolTable& table, Calibration& calibration, TraceAddress address,
                            std::uint16_t shift, const CalibrationAnchor& anchor);

// Lookup: writes "%s+%x" for the entry at or below the address, or the raw
// form "%04X:%04X" of the translated segment and the offset, from the start
// of `room`, all of which it may overwrite (a frame formed in an output
// buffer takes the text in place; with names cut to MAX_SYMBOL_NAME only
// the first SHORT_RESOLVED_TEXT bytes are written). Returns the number of
// characters that count.
std::size_t resolve_address(const SymbolTable& table, const Calibration& calibration, TraceAddress address,
                            std::span<char, RESOLVED_TEXT_ROOM> room);

// Lookup into a text of its own; returns its length.
inline std::size_t resolve_address(const SymbolTable& table, const Calibration& calibration, TraceAddress address,
                                   ResolvedText& text) {
  text.length = resolve_address(table, calibration, address, std::span(text.characters));
  return text.length;
}

// The slot whose name a lookup of `address` writes; none for the raw form.
std::optional<std::size_t> resolved_entry(const SymbolTable& table, const Calibration& calibration,
                                          TraceAddress address);

}  // namespace tool
