#include "tool/pass/pass_state.h"

#include "tool/pass/text_scan.h"

namespace tool {

PieceRole step(PassState& state, std::string_view text, bool line_end) {
  using Stage = PassState::Stage;
  switch (state.stage) {
    case Stage::COPYING:
      if (find_text(text, SECTION_HEADER) != std::string_view::npos) state.stage = Stage::AFTER_HEADER;
      return PieceRole::TEXT;
    case Stage::AFTER_HEADER:
      state.stage = Stage::FIRST_FRAME;
      state.section_calibrated = false;
      return PieceRole::TEXT;
    case Stage::FIRST_FRAME:
      // The first frame line of a section is never its end line.
      state.stage = Stage::FRAMES;
      return PieceRole::FRAME;
    case Stage::FRAMES:
      if (!is_end_line(text, line_end)) return PieceRole::FRAME;
      state.stage = Stage::COPYING;
      return PieceRole::END_LINE;
  }
  return PieceRole::TEXT;
}

void calibrate_on_first_frame(const SymbolTable& table, Calibration& calibration, TraceAddress address,
                              const CalibrationAnchor& anchor) {
  resolve_address(table, calibration, address, CALIBRATION_SHIFT, anchor);
}

bool lies_in_anchor(const SymbolTable& table, const Calibration& calibration, TraceAddress address) {
  const std::optional<std::size_t> entry = resolved_entry(table, calibration, address);
  return entry && table.name_of(*entry) == CALIBRATION_ANCHOR;
}

void calibrate_section(PassState& state, const SymbolTable& table, const CalibrationAnchor& anchor,
                       TraceAddress address) {
  calibrate_on_first_frame(table, state.calibration, address, anchor);
  state.section_calibrated = true;
  if (anchor.entry) state.base_known = true;
}

bool same_course(const PassState& a, const PassState& b) {
  if (a.stage != b.stage) return false;
  // Outside a calibrated section the calibration is not used before the
  // next section calibrates again, which with the anchor in the map sets
  // the base, and without it leaves the base as every course has it.
  if (a.stage != PassState::Stage::FRAMES) return true;
  if (a.section_calibrated != b.section_calibrated) return false;
  return !a.section_calibrated || (a.base_known && b.base_known && a.calibration == b.calibration);
}

std::size_t free_lines_before_header(std::string_view lines) {
  const std::size_t header = find_text(lines, SECTION_HEADER);
  if (header == std::string_view::npos) return lines.size();
  const std::size_t line_feed = lines.rfind('\n', header);
  return line_feed == std::string_view::npos ? 0 : line_feed + 1;
}

}  // namespace tool
