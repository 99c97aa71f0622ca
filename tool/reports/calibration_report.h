// What the run says about the calibration of the trace's sections: warnings
// when a section's names cannot be trusted, and with -v one line for each
// section. Sections come one at a time, in trace order, and nothing is kept
// of them but counts, so that a trace of millions of sections costs no
// memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tool/pass/section_calibration.h"
#include "tool/reports/diagnostics.h"

namespace tool {

// At most this many sections are warned about one by one; the rest are
// counted in one line at the end.
inline constexpr std::size_t SECTION_WARNING_LIMIT = 5;

class CalibrationReport {
 public:
  CalibrationReport(Diagnostics& notes, bool verbose) : notes_(notes), verbose_(verbose) {}

  void section(const SectionCalibration& calibration);
  // Says how many sections were doubtful, when more than the limit.
  void finish();

 private:
  void warn_about(const SectionCalibration& calibration);

  Diagnostics& notes_;
  bool verbose_;
  bool anchor_missing_told_ = false;
  std::uint64_t doubtful_sections_ = 0;
};

}  // namespace tool
