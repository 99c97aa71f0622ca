// What the pass tells of each call-stack section it calibrates, for those
// that report on the sections.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "tool/symbols/symbol_types.h"

namespace tool {

// Where the pass calibrated a section: on its first readable frame line.
// The texts are valid while the observer is called; an observer that keeps
// them copies them. (A trace has a section every few dozen lines: copies
// for every one of them would cost the pass a few per cent.)
struct SectionCalibration {
  std::uint64_t line_number = 0;      // the frame's line in the trace, from 1
  std::string_view frame;             // the frame line as read, without its line end
  TraceAddress address;               // the frame's address
  std::string_view resolved;          // what its address resolves to under the new calibration
  bool in_anchor = false;             // whether that is a symbol of the anchor's name
  std::optional<std::uint16_t> base;  // the selector base found; none when the map lacks the anchor
};
using CalibrationObserver = std::function<void(const SectionCalibration&)>;

}  // namespace tool
