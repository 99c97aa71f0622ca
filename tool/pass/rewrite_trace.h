// The rewriting pass over a whole trace, on one thread or, as the options
// say, on several: the entry that the run and the map choice call.
#pragma once

#include <memory>

#include "host/host.h"
#include "tool/pass/output_stream.h"
#include "tool/pass/section_calibration.h"
#include "tool/pass/trace_rewriter.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

// Runs the pass over the whole trace and closes it: with more than one
// thread as the threaded pass, else on the calling thread. The pass stops at
// the first failed write, and when memory runs out.
RewriteOutcome rewrite_trace(std::unique_ptr<host::File> trace, OutputStream& output, const SymbolTable& table,
                             const CalibrationObserver& observer = {}, const PassOptions& options = {});

}  // namespace tool
