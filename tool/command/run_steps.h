// The steps that a run over one trace and a run over several (-d) share:
// loading the map, and the pass over one trace with the report of its
// sections on standard error, the forms asked for, and what --strict makes
// of its warnings.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "tool/command/command_line.h"
#include "tool/command/run_outcome.h"
#include "tool/pass/output_stream.h"
#include "tool/pass/trace_rewriter.h"
#include "tool/reports/diagnostics.h"
#include "tool/symbols/map_candidates.h"
#include "tool/symbols/map_choice.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

// The map's name, looked for in the current directory and then in the home.
inline constexpr std::string_view MAP_NAME = "KORVEL.MAP";

// How long the names of the maps are that the command line asks for.
inline SymbolNames symbol_names(const CommandLine& command) {
  return command.full_names ? SymbolNames::FULL : SymbolNames::CUT;
}

// The outcome of a run without a map: the fixed message and why.
RunOutcome no_map(std::vector<std::string> explanation);

// A usage error of an option beyond the design's command line: status 2,
// the reason and where to look, and nothing opened.
RunOutcome usage_error(std::string_view reason);

// Loads KORVEL.MAP as the search finds it, with the names as long as the
// command line asks, and with -v says which map it is; the outcome that
// ends the run when it does not load.
std::optional<RunOutcome> load_run_map(SymbolTable& table, host::Host& host, const CommandLine& command,
                                       Diagnostics& notes);

// Loads the one map named with -m, with the names as long as the command
// line asks, and when `tell` says which it is; the outcome that ends the
// run when it does not load.
std::optional<RunOutcome> load_named_map(SymbolTable& table, host::Host& host, const MapCandidate& candidate,
                                         const CommandLine& command, bool tell, Diagnostics& notes);

// Tells the choice made for the trace named `trace_path`: the candidates
// passed over, with `figures` each candidate's figures, and the verdict.
void report_map_choice(const MapChoice& choice, std::string_view trace_path, bool figures, Diagnostics& notes);

struct TracePass {
  RewriteOutcome outcome;
  bool flushed = false;
  // Whether a warning said that the names written cannot be trusted.
  bool names_doubtful = false;

  bool write_failed() const { return outcome.write_failed || !flushed; }
};

// Rewrites the trace (named `trace_path` on the command line) into the
// stream with `threads` threads, and flushes the stream.
TracePass pass_over_trace(std::unique_ptr<host::File> trace, std::string_view trace_path, OutputStream& stream,
                          const SymbolTable& table, unsigned threads, const CommandLine& command, Diagnostics& notes);

// Why the pass stopped short of the trace's end though no read or write
// failed, as a line for standard error about the output so named; nothing
// when it did not.
std::optional<std::string> why_stopped_short(const RewriteOutcome& outcome, std::string_view output_name);

// Whether --strict makes a finished pass end with status 1: it is asked
// for, and a warning (or the choice of the map) put the names in doubt.
bool strict_fails(const CommandLine& command, const TracePass& pass, bool map_doubtful = false);

}  // namespace tool
