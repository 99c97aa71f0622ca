// One run of tracesym, from the command line to the exit status.
#pragma once

#include <span>
#include <string_view>

#include "host/host.h"

namespace tool {

struct RunOutcome {
  int status = 0;
  std::string_view message;        // empty when there is nothing to say
  bool to_standard_error = false;  // for the failures that standard output may share
};

// Runs the whole tool. Prints nothing: the message of the outcome is for the
// entry to print.
RunOutcome run_tracesym(std::span<const std::string_view> arguments, host::Host& host);

}  // namespace tool
