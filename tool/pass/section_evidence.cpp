#include "tool/pass/section_evidence.h"

#include <optional>

#include "tool/pass/output_stream.h"

namespace tool {

namespace {

// Where the pass's output goes: nowhere.
class Nowhere final : public host::File {
 public:
  std::optional<std::size_t> read(std::span<char>) override { return 0; }
  bool write(std::span<const char>) override { return true; }
  bool truncate() override { return true; }
  std::optional<host::FileIdentity> identity() const override { return std::nullopt; }
  int close() override { return 0; }
};

}  // namespace

SectionEvidence gather_section_evidence(std::unique_ptr<host::File> trace, std::span<const SymbolTable* const> tables,
                                        const PassOptions& options) {
  SectionEvidence evidence;
  evidence.in_anchor.assign(tables.size(), 0);
  std::vector<std::optional<std::size_t>> anchors;
  for (const SymbolTable* table : tables) anchors.push_back(calibration_anchor(*table));
  const CalibrationObserver count = [&](const SectionCalibration& section) {
    ++evidence.sections;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      const Calibration calibration = calibrate_on_first_frame(*tables[i], {}, section.address, anchors[i]);
      if (lies_in_anchor(*tables[i], calibration, section.address)) ++evidence.in_anchor[i];
    }
  };
  // The sections are found alike under any table: an empty one makes every
  // frame the pass writes the cheapest, its raw form.
  SymbolTable nothing;
  Nowhere nowhere;
  OutputStream output(nowhere);
  const RewriteOutcome outcome = rewrite_trace(std::move(trace), output, nothing, count, options);
  evidence.read_failed = outcome.read_failed;
  evidence.read_error = outcome.read_error;
  return evidence;
}

}  // namespace tool
