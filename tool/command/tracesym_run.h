// One run of tracesym, from the command line to the exit status.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "tool/command/run_outcome.h"
#include "tool/reports/diagnostics.h"

namespace tool {

// Runs the whole tool. Prints nothing: the message and the explanation of
// the outcome are for the entry to print; warnings, and with -v information,
// go to `notes` as the run finds them.
RunOutcome run_tracesym(std::span<const std::string_view> arguments, host::Host& host, Diagnostics& notes);

}  // namespace tool
