// The small types that the symbols, the pass and the reports share: a trace
// address and the limit of a symbol's name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tool {

// A raw protected-mode address as a trace writes it: SSSS:OOOO.
struct TraceAddress {
  std::uint16_t selector = 0;
  std::uint16_t offset = 0;
};

// A public's name keeps at most this many characters of the listing's word,
// as the map format asks.
constexpr std::size_t MAX_SYMBOL_NAME = 12;
// Asked for full names, it keeps the whole word, which the piece of at most
// this many characters that a listing line is read in bounds.
constexpr std::size_t MAX_LISTED_NAME = 127;

// How much of the listing's word a public's name keeps.
enum class SymbolNames { CUT, FULL };

}  // namespace tool
