// The pass over a large trace on several threads: the trace is cut into
// chunks at line starts, workers rewrite the chunks side by side, and one
// writer puts their output out in order, byte for byte what the pass on one
// thread writes.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "host/host.h"
#include "tool/pass/output_stream.h"
#include "tool/pass/trace_rewriter.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

// How many threads the pass over this trace uses: 1 for standard input,
// other files that are not regular and traces of at most `threshold` bytes;
// otherwise the environment variable TRACESYM_THREADS when it holds a
// number of 1 or more (at most 64), else the processors available up to 8.
unsigned pass_threads(host::Host& host, const host::File& trace, std::size_t threshold = PASS_THRESHOLD);

// The parts of that choice, for runs that make it once for many traces:
// TRACESYM_THREADS when it holds a number of 1 or more (at most 64); what
// a large trace takes (that, else the processors up to 8); and the choice
// for one trace given what a large one takes.
std::optional<unsigned> chosen_threads(host::Host& host);
unsigned large_trace_threads(host::Host& host);
unsigned pass_threads(const host::File& trace, unsigned large_trace, std::size_t threshold = PASS_THRESHOLD);

// The pass with `options.threads` workers beside a reader and the writer
// (the calling thread). Read and write failures mean what they mean on one
// thread: everything read before a failed read is written, and nothing is
// written after a failed write.
RewriteOutcome rewrite_trace_in_chunks(std::unique_ptr<host::File> trace, OutputStream& output,
                                       const SymbolTable& table, const CalibrationObserver& observer,
                                       const PassOptions& options);

}  // namespace tool
