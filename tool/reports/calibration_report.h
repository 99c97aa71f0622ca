// What the run says about the sections of one trace: warnings when names
// cannot be trusted, with -v one line for each section, and a warning when
// the trace has no section at all. Every line names the trace, and a line
// about a place in it its line number, as FILE:LINE. Sections come one at a
// time, in trace order, and nothing is kept of them but counts, so that a
// trace of millions of sections costs no memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tool/pass/section_calibration.h"
#include "tool/reports/diagnostics.h"

namespace tool {

// At most this many sections are warned about one by one; the rest are
// counted in one line at the end.
inline constexpr std::size_t SECTION_WARNING_LIMIT = 5;

class CalibrationReport {
 public:
  // `trace_name` is the trace as the lines name it (see trace_label).
  CalibrationReport(Diagnostics& notes, std::string_view trace_name, bool verbose)
      : notes_(notes), trace_name_(trace_name), verbose_(verbose) {}

  void section(const SectionCalibration& calibration);
  // Warns when the trace, read to its end, had no section at all.
  void trace_read(const SectionFindings& sections);
  // Says how many sections were doubtful, when more than the limit.
  void finish();

  // Whether a warning said that the names written cannot be trusted.
  bool names_doubtful() const { return names_doubtful_; }

 private:
  void warn_about(const SectionCalibration& calibration);
  std::string at_line(std::uint64_t line_number) const;
  std::string in_trace() const;

  Diagnostics& notes_;
  std::string trace_name_;
  bool verbose_;
  bool anchor_missing_told_ = false;
  bool names_doubtful_ = false;
  std::uint64_t doubtful_sections_ = 0;
};

// The trace as the lines of standard error name it: its path as given
// (host::printable, without quotes, as FILE:LINE is written), or "standard
// input" for "-".
std::string trace_label(std::string_view trace_path);

}  // namespace tool
