// The choice among candidate maps for one trace: every candidate loaded,
// the trace read once for the evidence of them all, the best one kept.
#pragma once

#include <span>

#include "host/host.h"
#include "tool/pass/trace_rewriter.h"
#include "tool/symbols/map_candidates.h"
#include "tool/symbols/map_choice.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

struct ChosenMap {
  MapChoice choice;
  SymbolTable table;  // the chosen map's; empty when none loaded
  bool read_failed = false;
  int read_error = 0;  // the host's error number of the failed read of the trace; 0 when unknown
};

// Reads the trace to its end, the pass running as `options` say, but leaves
// it open for the caller to rewind. The trace is not read when no candidate
// loads.
ChosenMap choose_map(host::Host& host, std::span<const MapCandidate> candidates, host::File& trace,
                     const PassOptions& options);

}  // namespace tool
