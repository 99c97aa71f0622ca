/*
 * Runs one scan from each of the possible starts over the same text, piece by piece, until
 * same_course holds between the first scan and all the others. From that place on one state serves
 * them all; failing that, run_to_end takes the scans on to the chunk's end. Either way a CourseEnd
 * is kept for each start, which possible_start_of finds by index and given() turns into a real
 * state once the real start is known.
 */
#include "tool/pass/chunk_survey.h"

#include <algorithm>
#include <vector>

#include "tool/pass/state_scan.h"

namespace tool {

namespace {

using Stage = PassState::Stage;

// Runs each course through the rest of the chunk. Courses at the same stage
// and calibrated alike move alike, whatever their calibrations: one of them
// is run, and a calibration it makes is made for all of them.
void run_to_end(const std::vector<StateScan>& courses, std::string_view rest,
                std::array<CourseEnd, POSSIBLE_STARTS>& ends) {
  const auto alike = [](const PassState& a, const PassState& b) {
    return a.stage == b.stage && a.section_calibrated == b.section_calibrated;
  };
  std::array<bool, POSSIBLE_STARTS> ended{};
  for (std::size_t first = 0; first < courses.size(); ++first) {
    if (ended[first]) continue;
    StateScan runner = courses[first];
    runner.take_all(rest);
    // The count carries over from the look-ahead, so only a rise above the course's own count
    // shows a calibration in the rest.
    const bool calibrated_on_the_way = runner.calibrations() > courses[first].calibrations();
    for (std::size_t i = first; i < courses.size(); ++i) {
      const PassState& state = courses[i].state();
      if (ended[i] || !alike(state, courses[first].state())) continue;
      PassState end = runner.state();
      // Without a new calibration the courses may still differ in calibration and base, so each
      // keeps its own instead of the runner's.
      if (!calibrated_on_the_way) {
        end.calibration = state.calibration;
        end.base_known = state.base_known;
      }
      ends[i] = CourseEnd{end, courses[i].calibrations() > 0 || calibrated_on_the_way};
      ended[i] = true;
    }
  }
}

}  // namespace

// The order is tied to possible_start_of: index 3 is FRAMES uncalibrated, index 4 FRAMES
// calibrated. With an anchor entry the last has base_known false, so same_course cannot match it
// to another calibrated course until it calibrates again.
std::array<PassState, POSSIBLE_STARTS> possible_starts(const SymbolTable& table, const CalibrationAnchor& anchor) {
  const Calibration first;
  Calibration calibrated = first;
  calibrated.count = table.slots().size();
  calibrated.shift = CALIBRATION_SHIFT;
  return {PassState{Stage::COPYING, false, first, true}, PassState{Stage::AFTER_HEADER, false, first, true},
          PassState{Stage::FIRST_FRAME, false, first, true}, PassState{Stage::FRAMES, false, first, true},
          PassState{Stage::FRAMES, true, calibrated, !anchor.entry}};
}

std::size_t possible_start_of(const PassState& state) {
  switch (state.stage) {
    case Stage::COPYING:
      return 0;
    case Stage::AFTER_HEADER:
      return 1;
    case Stage::FIRST_FRAME:
      return 2;
    case Stage::FRAMES:
      return state.section_calibrated ? 4 : 3;
  }
  return 0;
}

PassState CourseEnd::given(const PassState& start) const {
  PassState real = state;
  if (!calibrated) {
    real.calibration = start.calibration;
    real.base_known = start.base_known;
  }
  return real;
}

ChunkSurvey survey_chunk(const SymbolTable& table, const CalibrationAnchor& anchor, std::string_view text,
                         std::size_t look_ahead) {
  std::vector<StateScan> courses;
  for (const PassState& start : possible_starts(table, anchor)) courses.emplace_back(table, anchor, start);
  const auto agree = [&] {
    return std::all_of(courses.begin() + 1, courses.end(),
                       [&](const StateScan& course) { return same_course(course.state(), courses[0].state()); });
  };
  ChunkSurvey survey;
  std::size_t at = 0;
  bool line_end = false;
  for (std::size_t pieces = 0; at < text.size() && pieces < look_ahead && !agree(); ++pieces) {
    std::size_t spanned = 0;
    for (StateScan& course : courses) spanned = course.take_piece(text.substr(at), line_end);
    at += spanned;
    survey.line_feeds_before += line_end ? 1 : 0;
  }
  if (!agree()) {
    run_to_end(courses, text.substr(at), survey.courses);
    // The count belongs to agreed_at, which stays empty here, so what the look-ahead counted is
    // dropped.
    survey.line_feeds_before = 0;
    return survey;
  }
  survey.agreed_at = at;
  survey.agreed_state = courses[0].state();
  for (std::size_t i = 0; i < courses.size(); ++i) {
    survey.courses[i] = CourseEnd{courses[i].state(), courses[i].calibrations() > 0};
  }
  return survey;
}

}  // namespace tool
