// What the pass tells of each call-stack section it calibrates, for those
// that report on the sections.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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
  std::uint64_t output_offset = 0;    // where the frame's rewritten line begins in the output
};
using CalibrationObserver = std::function<void(const SectionCalibration&)>;

// A line that holds the section header in another case than the one that
// begins a section ("CALL STACK TRACE"): a hint for a trace without any.
struct HeaderInAnotherCase {
  std::uint64_t line_number = 0;  // from 1
  std::string text;               // the header's characters as the line holds them
};

// What the pass found of the sections over the whole trace.
struct SectionFindings {
  std::uint64_t headers = 0;  // lines that began a section
  // The first line with the header in another case, looked for only as long
  // as no section has begun.
  std::optional<HeaderInAnotherCase> other_case;

  bool looking_for_other_case() const { return headers == 0 && !other_case; }
  // Adds what the pass found over a later part of the trace, whose line
  // numbers count from `line_feeds` lines before it.
  void add(const SectionFindings& later, std::uint64_t line_feeds) {
    if (looking_for_other_case() && later.other_case) {
      other_case = later.other_case;
      other_case->line_number += line_feeds;
    }
    headers += later.headers;
  }
};

}  // namespace tool
