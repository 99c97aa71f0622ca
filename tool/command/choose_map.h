// The choice among candidate maps for a trace: every candidate loaded, the
// trace read once for the evidence of them all, the best one kept. A run
// over several traces loads the candidates once and chooses for each.
#pragma once

#include <span>
#include <vector>

#include "host/host.h"
#include "tool/pass/trace_rewriter.h"
#include "tool/symbols/map_candidates.h"
#include "tool/symbols/map_choice.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

// The candidates and what loading each came to, its table beside it.
struct LoadedCandidates {
  std::vector<MapCandidate> candidates;
  std::vector<CandidateLoad> loads;
  std::vector<SymbolTable> tables;  // empty where the candidate did not load
};

// Loads every candidate, the names as long as `names` says.
LoadedCandidates load_candidates(host::Host& host, std::span<const MapCandidate> candidates,
                                 SymbolNames names = SymbolNames::CUT);

// The choice for one trace among candidates loaded before. Reads the trace
// to its end, the pass running as `options` say, but leaves it open for the
// caller to rewind; the trace is not read when no candidate loaded. The
// tables are only read, so that traces side by side may choose at once.
struct TraceChoice {
  MapChoice choice;  // `chosen` indexes the tables of the candidates
  bool read_failed = false;
  int read_error = 0;             // the host's error number of the failed read of the trace; 0 when unknown
  bool evidence_stopped = false;  // the pass over the trace stopped short: nothing was chosen
};
TraceChoice choose_for_trace(const LoadedCandidates& loaded, host::File& trace, const PassOptions& options);

struct ChosenMap {
  MapChoice choice;
  SymbolTable table;  // the chosen map's; empty when none loaded
  bool read_failed = false;
  int read_error = 0;             // the host's error number of the failed read of the trace; 0 when unknown
  bool evidence_stopped = false;  // the pass over the trace stopped short: nothing was chosen
};

// Both for a single trace.
ChosenMap choose_map(host::Host& host, std::span<const MapCandidate> candidates, host::File& trace,
                     const PassOptions& options, SymbolNames names = SymbolNames::CUT);

}  // namespace tool
