#include "tool/pass/pass_state.h"

namespace tool {

bool same_course(const PassState& a, const PassState& b) {
  if (a.stage != b.stage) return false;
  // Outside a calibrated section the calibration is not used before the
  // next section calibrates again, which with the anchor in the map sets
  // the base, and without it leaves the base as every course has it.
  if (a.stage != PassState::Stage::FRAMES) return true;
  if (a.section_calibrated != b.section_calibrated) return false;
  return !a.section_calibrated || (a.base_known && b.base_known && a.calibration == b.calibration);
}

}  // namespace tool
