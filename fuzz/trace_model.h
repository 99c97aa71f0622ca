// A plain model of the map loader and of the rewriting pass, written to be
// read against the rules rather than to be fast: the fuzzers compare the tool
// with it byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trace_model {

struct Symbol {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  std::string name;
  bool named = false;  // the terminating slot has no name

  std::uint32_t key() const { return (std::uint32_t{segment} << 16) | offset; }
};

// The stored entries in listing order, then the terminating slot.
using Symbols = std::vector<Symbol>;

// How selectors relate to segments since the last calibration.
struct Calibration {
  std::uint16_t base = 0;
  std::uint16_t shift = 0;
  std::size_t count = 0;
};

// The bytes as text: up to the first Ctrl-Z, a CR right before an LF dropped.
std::string read_as_text(std::string_view bytes);

// The text in pieces: up to and including the next LF, at most max_length
// characters.
std::vector<std::string_view> pieces_of(std::string_view text, std::size_t max_length);

// The "Publics by Value" listing of a map, its names cut to `name_limit`
// characters; nothing when it has none.
std::optional<Symbols> load_listing(std::string_view map_bytes, std::size_t name_limit = 12);

// Calibration on the first entry named `anchor`.
void calibrate(const Symbols& symbols, Calibration& calibration, std::uint16_t selector, std::uint16_t shift,
               std::string_view anchor);

// "%s+%x" for the entry before the first slot (of `count`) above the
// address, or the raw form "%04X:%04X".
std::string lookup(const Symbols& symbols, const Calibration& calibration, std::uint16_t selector,
                   std::uint16_t offset);

// The whole pass over the bytes of a trace; with `lf`, every line break is
// written as LF instead of CR LF.
std::string rewrite(const Symbols& symbols, std::string_view trace_bytes, bool lf = false);

}  // namespace trace_model
