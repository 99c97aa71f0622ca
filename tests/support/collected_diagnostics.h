// A sink for the run's standard-error lines that keeps them in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tool/reports/diagnostics.h"

namespace testing_support {

class CollectedDiagnostics final : public tool::Diagnostics {
 public:
  void report(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

}  // namespace testing_support
