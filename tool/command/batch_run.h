// A run over several traces (-d DIR): each trace rewritten into DIR under
// its file name, byte for byte as a run over it alone writes it, the traces
// side by side on the processors.
#pragma once

#include "host/host.h"
#include "tool/command/command_line.h"
#include "tool/command/run_outcome.h"
#include "tool/reports/diagnostics.h"

namespace tool {

// Refuses the whole run (status 2) before anything is written when a
// trace's output would be one of the traces or two traces have the same
// file name; then loads the map, makes DIR if it is missing and rewrites the
// traces. Each trace's failure is told on `notes` with its name; the status
// is the worst of the traces' (8 over 4 over 1 over 0), and when any failed
// the explanation is a closing count.
RunOutcome run_batch(const CommandLine& command, host::Host& host, Diagnostics& notes);

}  // namespace tool
