// The pass over a large trace on several threads: a reader cuts the trace
// into chunks (tool/pass/chunk_reader.h), workers rewrite them side by side,
// and the calling thread writes their output in order
// (tool/pass/chunk_writer.h), byte for byte what the pass on one thread
// writes. A worker that takes a chunk before the state in which it begins
// is known surveys it (tool/pass/chunk_survey.h): what follows the place
// where its possible starts agree is rewritten at once, and the survey
// tells in what state the chunk ends under each start, so that the chunks
// after it need not wait for it to be rewritten. The ring of chunks
// (tool/pass/chunk_ring.h) hands the state on from chunk to chunk.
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
// number of 1 or more (at most 64), else the processors available up to 8,
// but never more than one for every 2 MB of the trace.
unsigned pass_threads(host::Host& host, const host::File& trace, std::size_t threshold = PASS_THRESHOLD);

// The parts of that choice, for runs that make it once for many traces:
// TRACESYM_THREADS when it holds a number of 1 or more (at most 64); what
// a large trace takes (that, else the processors up to 8); and the choice
// for one trace given what a large one takes.
std::optional<unsigned> chosen_threads(host::Host& host);
unsigned large_trace_threads(host::Host& host);
unsigned pass_threads(const host::File& trace, unsigned large_trace, std::size_t threshold = PASS_THRESHOLD);

// The pass with up to `options.threads` workers beside a reader and the
// writer (the calling thread), their threads taken from `options.budget`.
// A thread that does not start means fewer workers; with fewer than two
// the pass runs on the calling thread alone. Read and write failures mean
// what they mean on one thread: everything read before a failed read is
// written, and nothing is written after a failed write. When memory runs
// out in a thread, everything before the chunk that could not be made is
// written, and the pass stops there.
RewriteOutcome rewrite_trace_in_chunks(std::unique_ptr<host::File> trace, OutputStream& output,
                                       const SymbolTable& table, const CalibrationObserver& observer,
                                       const PassOptions& options);

}  // namespace tool
