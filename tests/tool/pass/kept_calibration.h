// A section's calibration as an observer of the pass keeps it: its texts
// copied, since the pass's own are valid only during the call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tool/pass/trace_rewriter.h"

namespace testing_support {

struct KeptCalibration {
  explicit KeptCalibration(const tool::SectionCalibration& record)
      : line_number(record.line_number),
        frame(record.frame),
        resolved(record.resolved),
        in_anchor(record.in_anchor),
        base(record.base) {}

  std::uint64_t line_number;
  std::string frame;
  std::string resolved;
  bool in_anchor;
  std::optional<std::uint16_t> base;
};

}  // namespace testing_support
