// Where a chunk of the trace stops depending on the chunk before it: the
// states the chunk can begin in are run side by side over its first pieces
// until they give the same output from there on. What comes after that
// place can be rewritten before the state in which the chunk begins is
// known.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tool/pass/pass_state.h"
#include "tool/symbols/resolve_address.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

// The states a chunk can begin in, as far as they matter for what follows,
// given the calibration with which the pass began. A chunk that begins
// inside a calibrated section does not know its base.
std::array<PassState, 5> possible_starts(const SymbolTable& table, const CalibrationAnchor& anchor,
                                         const Calibration& first);

struct Agreement {
  bool reached = false;
  std::size_t at = 0;  // in the chunk's text
  bool at_line_start = true;
  PassState state;               // the state from `at` on
  std::uint64_t line_feeds = 0;  // before `at`
};

// Where the possible starts agree within the first `look_ahead` pieces of
// the chunk's text; not reached when they do not.
Agreement find_agreement(const SymbolTable& table, const CalibrationAnchor& anchor, std::string_view text,
                         const Calibration& first, std::size_t look_ahead);

}  // namespace tool
