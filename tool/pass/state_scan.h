// The pass's state over a text, found without writing anything, by the
// rules of the rewriter (tool/pass/pass_state.h): for the threaded pass,
// which must know in what state a chunk ends before the chunk before it is
// rewritten. Where nothing can change, it moves many lines at once: free
// text up to the next line that may hold the header, the lines of a
// calibrated section up to its end line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tool/pass/pass_state.h"
#include "tool/symbols/resolve_address.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

class StateScan {
 public:
  // `anchor` is CALIBRATION_ANCHOR in the table; both outlive the scan.
  StateScan(const SymbolTable& table, const CalibrationAnchor& anchor, const PassState& start)
      : table_(&table), anchor_(&anchor), state_(start) {}

  // Takes the piece at the front of the text, cut as a reader cuts it;
  // returns the bytes it spans, and whether it ended a line.
  std::size_t take_piece(std::string_view text, bool& line_end);

  // Takes all of the text, which begins at a piece's start.
  void take_all(std::string_view text);

  const PassState& state() const { return state_; }
  // The sections calibrated so far.
  std::uint64_t calibrations() const { return calibrations_; }

 private:
  std::size_t lines_that_change_nothing(std::string_view text) const;

  const SymbolTable* table_;
  const CalibrationAnchor* anchor_;
  PassState state_;
  std::uint64_t calibrations_ = 0;
};

}  // namespace tool
