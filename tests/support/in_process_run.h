// One whole run of tracesym in process over the fake host: what the run
// reports and every line it gave standard error along the way.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/collected_diagnostics.h"
#include "tests/support/fake_host.h"
#include "tool/command/tracesym_run.h"

namespace testing_support {

struct InProcessRun {
  tool::RunOutcome outcome;
  std::vector<std::string> notes;  // warnings and information, in order
};

inline InProcessRun run_in_process(FakeHost& host, std::span<const std::string_view> arguments) {
  CollectedDiagnostics notes;
  tool::RunOutcome outcome = tool::run_tracesym(arguments, host, notes);
  return {std::move(outcome), std::move(notes.lines)};
}

}  // namespace testing_support
