#include "tool/pass/chunk.h"

namespace tool {

void RewrittenPart::clear() {
  output.clear();
  sections.clear();
  resolved.clear();
  end_state = PassState{};
  line_feeds = 0;
  calibrations = 0;
  findings = SectionFindings{};
}

PassState Chunk::end_state(const PassState& begins_in) const {
  if (!survey) return rewritten.end_state;
  const CourseEnd& course = survey->courses[possible_start_of(begins_in)];
  if (!survey->agreed_at) return course.given(begins_in);
  // From the agreement on, what was rewritten from there; where that
  // calibrated nothing, the pass goes on with the calibration that the
  // chunk's start had at the agreement.
  PassState end = rewritten.end_state;
  if (rewritten.calibrations == 0) {
    const PassState at_agreement = course.given(begins_in);
    end.calibration = at_agreement.calibration;
    end.base_known = at_agreement.base_known;
  }
  return end;
}

}  // namespace tool
