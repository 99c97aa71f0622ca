/*
 * Chooses the threaded or the one-thread pass by options.threads alone, and hands the trace's
 * ownership to the one chosen.
 */
#include "tool/pass/rewrite_trace.h"

#include "tool/pass/threaded_pass.h"

namespace tool {

RewriteOutcome rewrite_trace(std::unique_ptr<host::File> trace, OutputStream& output, const SymbolTable& table,
                             const CalibrationObserver& observer, const PassOptions& options) {
  if (options.threads > 1) return rewrite_trace_in_chunks(std::move(trace), output, table, observer, options);
  // A count of 0 lands here too, like 1.
  return rewrite_trace_on_one_thread(std::move(trace), output, table, observer, options);
}

}  // namespace tool
