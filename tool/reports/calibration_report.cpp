#include "tool/reports/calibration_report.h"

#include <array>
#include <cstdio>
#include <string>

namespace tool {

namespace {

std::string hex4(std::uint16_t value) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%04X", static_cast<unsigned>(value));
  return text.data();
}

std::string at_line(std::uint64_t line_number) { return "line " + std::to_string(line_number) + ": "; }

std::string calibration_line(const SectionCalibration& calibration) {
  const std::string line = at_line(calibration.line_number) + "section's first frame " + quoted(calibration.frame);
  if (!calibration.base) return diagnostic(line + ": not calibrated, the map has no _sdtcs");
  return diagnostic(line + ": selector base " + hex4(*calibration.base) + ", resolves to " +
                    quoted(calibration.resolved));
}

}  // namespace

void CalibrationReport::section(const SectionCalibration& calibration) {
  if (verbose_) notes_.report(calibration_line(calibration));
  if (!calibration.base) {
    // Without the anchor no section can be calibrated: said once, not for
    // every section.
    if (!anchor_missing_told_) {
      notes_.report(
          diagnostic("warning: the map has no symbol _sdtcs, so sections cannot be calibrated "
                     "and the names written are likely wrong"));
    }
    anchor_missing_told_ = true;
    return;
  }
  if (!calibration.in_anchor) warn_about(calibration);
}

void CalibrationReport::warn_about(const SectionCalibration& calibration) {
  ++doubtful_sections_;
  if (doubtful_sections_ > SECTION_WARNING_LIMIT) return;
  notes_.report(diagnostic("warning: " + at_line(calibration.line_number) + "the first frame " +
                           quoted(calibration.frame) + " resolves to " + quoted(calibration.resolved) +
                           ", not into _sdtcs: the names of its section are likely wrong "
                           "(is the map from another build of the server?)"));
}

void CalibrationReport::finish() {
  if (doubtful_sections_ <= SECTION_WARNING_LIMIT) return;
  notes_.report(diagnostic("warning: " + std::to_string(doubtful_sections_) +
                           " sections in all do not begin in _sdtcs; the first " +
                           std::to_string(SECTION_WARNING_LIMIT) + " are shown above"));
}

}  // namespace tool
