// What a chunk of the trace comes to under each state it can begin in,
// found before the chunk before it is rewritten. The possible starts are
// run side by side over the chunk's first pieces until they give the same
// output from there on: what follows can be rewritten at once, and the
// start is needed only for the part before. When they do not agree, each
// is run through the whole chunk, without writing, so that the state in
// which the chunk ends is known as soon as the state in which it begins is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tool/pass/pass_state.h"
#include "tool/symbols/resolve_address.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

constexpr std::size_t POSSIBLE_STARTS = 5;

// The states a chunk can begin in, as far as they matter for what follows:
// copying, after a header, at a section's first frame, in a section not
// yet calibrated, and in a calibrated section, whose base only the chunks
// before it know. Their calibrations stand for the real start's.
std::array<PassState, POSSIBLE_STARTS> possible_starts(const SymbolTable& table, const CalibrationAnchor& anchor);

// Which of the possible starts a real state is.
std::size_t possible_start_of(const PassState& state);

// Where a possible start's course came to.
struct CourseEnd {
  PassState state;
  bool calibrated = false;  // whether it calibrated a section on the way

  // The state when the chunk really begins in `start`: a course that
  // calibrated nothing still has the start's calibration.
  PassState given(const PassState& start) const;
};

struct ChunkSurvey {
  // Where the possible starts agree, and the state from there on, common to
  // all but for the calibration of a course that calibrated nothing; none
  // when they did not agree within the look-ahead.
  std::optional<std::size_t> agreed_at;
  PassState agreed_state;
  std::uint64_t line_feeds_before = 0;  // the chunk's LFs before agreed_at
  // Each possible start's course: up to agreed_at, or through the chunk.
  std::array<CourseEnd, POSSIBLE_STARTS> courses;
};

// Surveys the chunk's text (which begins at a line start, or at a piece's
// start inside a line) over at most `look_ahead` pieces for an agreement.
ChunkSurvey survey_chunk(const SymbolTable& table, const CalibrationAnchor& anchor, std::string_view text,
                         std::size_t look_ahead);

}  // namespace tool
