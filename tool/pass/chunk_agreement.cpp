/*
 * Runs one rewriter for each possible start over the same text, piece by piece, until their states
 * describe the same course. Their output is discarded, since only the states and the line feed
 * count are wanted. The first course is the one the others are compared with, and it supplies the
 * result.
 */
#include "tool/pass/chunk_agreement.h"

#include <algorithm>
#include <vector>

#include "host/output_sink.h"
#include "tool/pass/output_stream.h"
#include "tool/pass/trace_rewriter.h"

namespace tool {

namespace {

// What the courses of the search write goes nowhere.
class DiscardSink final : public host::OutputSink {
 public:
  bool write(std::span<const char>) override { return true; }
  bool flush() override { return true; }
};

}  // namespace

std::array<PassState, 5> possible_starts(const SymbolTable& table, const CalibrationAnchor& anchor,
                                         const Calibration& first) {
  using Stage = PassState::Stage;
  Calibration calibrated = first;
  calibrated.count = table.slots().size();
  calibrated.shift = CALIBRATION_SHIFT;
  // The last two differ in being calibrated or not; the calibrated one counts its base as known
  // only when the anchor has no entry.
  return {PassState{Stage::COPYING, false, first, true}, PassState{Stage::AFTER_HEADER, false, first, true},
          PassState{Stage::FIRST_FRAME, false, first, true}, PassState{Stage::FRAMES, false, first, true},
          PassState{Stage::FRAMES, true, calibrated, !anchor.entry}};
}

Agreement find_agreement(const SymbolTable& table, const CalibrationAnchor& anchor, std::string_view text,
                         const Calibration& first, std::size_t look_ahead) {
  const std::array<PassState, 5> starts = possible_starts(table, anchor, first);
  DiscardSink discard;
  OutputStream nowhere(discard, 4096);
  std::vector<TraceRewriter> courses;
  for (const PassState& start : starts) courses.emplace_back(table, nowhere, start, anchor);
  const auto agree = [&] {
    return std::all_of(courses.begin() + 1, courses.end(),
                       [&](const TraceRewriter& course) { return same_course(course.state(), courses[0].state()); });
  };
  Agreement agreement;
  for (std::size_t pieces = 0; agreement.at < text.size() && pieces < look_ahead && !agree(); ++pieces) {
    std::size_t spanned = 0;
    for (TraceRewriter& course : courses)
      spanned = course.rewrite_next_piece(text.substr(agreement.at), agreement.at_line_start);
    // The place moves on by what the last course spanned, which relies on the courses cutting the
    // text into the same pieces.
    agreement.at += spanned;
  }
  // Asked again because the loop may also end at the end of the text or of the look-ahead, where
  // the last piece may have brought agreement.
  if (!agree()) return Agreement{false, 0, true, starts[0], 0};
  agreement.reached = true;
  agreement.state = courses[0].state();
  agreement.line_feeds = courses[0].line_feeds();
  return agreement;
}

}  // namespace tool
