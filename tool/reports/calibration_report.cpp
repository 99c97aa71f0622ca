/*
 * Turns calibration results into report lines as they arrive and hands each to the Diagnostics
 * sink at once. section() takes one result and passes a section whose first frame misses the
 * anchor on to warn_about(), which counts it. finish() reads that count, so it belongs after the
 * last section. The count and both flags are never reset, so one object serves one trace.
 */
#include "tool/reports/calibration_report.h"

#include <array>
#include <cstdio>

#include "host/printable.h"

namespace tool {

namespace {

constexpr std::string_view STANDARD_INPUT_PATH = "-";

// Eight characters hold the four digits and the terminator that the return reads up to: 0x1A gives
// "001A".
std::string hex4(std::uint16_t value) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%04X", static_cast<unsigned>(value));
  return text.data();
}

}  // namespace

std::string trace_label(std::string_view trace_path) {
  return trace_path == STANDARD_INPUT_PATH ? "standard input" : host::printable(trace_path);
}

// "tracesym: FILE:LINE: "
std::string CalibrationReport::at_line(std::uint64_t line_number) const {
  return diagnostic(trace_name_ + ":" + std::to_string(line_number) + ": ");
}

// "tracesym: FILE: "
std::string CalibrationReport::in_trace() const { return diagnostic(trace_name_ + ": "); }

void CalibrationReport::section(const SectionCalibration& calibration) {
  // Comes before the checks, so that with -v a section's own line stands above any warning about
  // it.
  if (verbose_) {
    const std::string line = at_line(calibration.line_number) + "section's first frame " + quoted(calibration.frame);
    notes_.report(calibration.base ? line + ": selector base " + hex4(*calibration.base) + ", resolves to " +
                                         quoted(calibration.resolved)
                                   : line + ": not calibrated, the map has no _sdtcs");
  }
  // A section without a base leaves here and never reaches doubtful_sections_, so finish() does
  // not count it.
  if (!calibration.base) {
    // Without the anchor no section can be calibrated: said once, at the
    // first section, not for every section.
    if (!anchor_missing_told_) {
      notes_.report(at_line(calibration.line_number) +
                    "warning: the map has no symbol _sdtcs, so sections cannot be calibrated "
                    "and the names written are likely wrong");
    }
    anchor_missing_told_ = true;
    names_doubtful_ = true;
    return;
  }
  if (!calibration.in_anchor) warn_about(calibration);
}

void CalibrationReport::warn_about(const SectionCalibration& calibration) {
  names_doubtful_ = true;
  ++doubtful_sections_;
  // The count goes up before this test, so sections past the limit still count: with seven
  // doubtful sections five are shown and finish() reports 7.
  if (doubtful_sections_ > SECTION_WARNING_LIMIT) return;
  notes_.report(at_line(calibration.line_number) + "warning: the first frame " + quoted(calibration.frame) +
                " resolves to " + quoted(calibration.resolved) +
                ", not into _sdtcs: the names of its section are likely wrong "
                "(is the map from another build of the server?)");
}

void CalibrationReport::finish() {
  // At exactly the limit each doubtful section has had its own warning, and a total would add
  // nothing.
  if (doubtful_sections_ <= SECTION_WARNING_LIMIT) return;
  notes_.report(in_trace() + "warning: " + std::to_string(doubtful_sections_) +
                " sections in all do not begin in _sdtcs; the first " + std::to_string(SECTION_WARNING_LIMIT) +
                " are shown above");
}

// A file without sections is copied as it is, which is right for a trace
// without a call stack but also what happens to a file that is no trace.
void CalibrationReport::trace_read(const SectionFindings& sections) {
  if (sections.headers > 0) return;
  names_doubtful_ = true;
  std::string line = in_trace() + "warning: no 'Call Stack Trace' section: is this a trace file?";
  if (sections.other_case) {
    line += " (line " + std::to_string(sections.other_case->line_number) + " has " + quoted(sections.other_case->text) +
            ", which differs in case)";
  }
  notes_.report(line);
}

}  // namespace tool
