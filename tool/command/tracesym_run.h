// One run of tracesym, from the command line to the exit status.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "tool/reports/diagnostics.h"

namespace tool {

struct RunOutcome {
  int status = 0;
  std::string message;             // empty when there is nothing to say
  bool to_standard_error = false;  // for the failures that standard output may share
  // Why the run failed, for standard error after the message: whole lines
  // without their line breaks.
  std::vector<std::string> explanation;
};

// A usage error of an option beyond the design's command line: status 2,
// the reason and where to look, and nothing opened.
RunOutcome usage_error(std::string_view reason);

// Runs the whole tool. Prints nothing: the message and the explanation of
// the outcome are for the entry to print; warnings, and with -v information,
// go to `notes` as the run finds them.
RunOutcome run_tracesym(std::span<const std::string_view> arguments, host::Host& host, Diagnostics& notes);

}  // namespace tool
