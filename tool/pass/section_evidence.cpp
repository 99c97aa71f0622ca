#include "tool/pass/section_evidence.h"

#include "host/output_sink.h"
#include "tool/pass/output_stream.h"
#include "tool/pass/pass_state.h"
#include "tool/pass/rewrite_trace.h"

namespace tool {

namespace {

// Where the pass's output goes: nowhere.
class Nowhere final : public host::OutputSink {
 public:
  bool write(std::span<const char>) override { return true; }
  bool flush() override { return true; }
};

}  // namespace

SectionEvidence gather_section_evidence(std::unique_ptr<host::File> trace, std::span<const SymbolTable* const> tables,
                                        const PassOptions& options) {
  SectionEvidence evidence;
  evidence.in_anchor.assign(tables.size(), 0);
  std::vector<CalibrationAnchor> anchors;
  for (const SymbolTable* table : tables) anchors.emplace_back(*table, CALIBRATION_ANCHOR);
  const CalibrationObserver count = [&](const SectionCalibration& section) {
    ++evidence.sections;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      Calibration calibration;
      calibrate_on_first_frame(*tables[i], calibration, section.address, anchors[i]);
      if (lies_in_anchor(*tables[i], calibration, section.address)) ++evidence.in_anchor[i];
    }
  };
  // The sections are found alike under any table: an empty one makes the
  // frames that the pass still forms (those up to a section's calibration)
  // the cheapest, their raw form; the others it passes over.
  const SymbolTable nothing;
  Nowhere nowhere;
  OutputStream output(nowhere);
  PassOptions finding = options;
  finding.sections_only = true;
  const RewriteOutcome outcome = rewrite_trace(std::move(trace), output, nothing, count, finding);
  evidence.read_failed = outcome.read_failed;
  evidence.read_error = outcome.read_error;
  evidence.stopped = outcome.stopped;
  return evidence;
}

}  // namespace tool
