// The maps named with -m and the choice among them, in words: why a path
// gave no map or a candidate did not load, which map was chosen for a trace
// and on what evidence, and with -v each candidate's figures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/spool.h"
#include "tool/symbols/map_candidates.h"
#include "tool/symbols/map_choice.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

// One line for each path named with -m that gave no map, and why.
std::vector<std::string> explain_map_paths(const MapCandidates& candidates);

// Why the only candidate did not load.
std::string explain_candidate_failure(const MapCandidate& candidate, const CandidateLoad& load);

// "map file 'maps/A.MAP' (named with -m): 36 publics", for -v.
std::string describe_named_map(const MapCandidate& candidate, const SymbolTable& table);

// A choice made for the trace named `trace` ("standard input" for -).
struct MapChoiceLines {
  std::vector<std::string> passed_over;  // the candidates that did not load, and why
  std::vector<std::string> figures;      // for -v: each candidate that loaded, with its figures
  std::string verdict;                   // the map chosen and its evidence; a warning when it is doubtful
};
MapChoiceLines describe_map_choice(const MapChoice& choice, std::string_view trace);

// Why a choice found no map: the line for each candidate, then the count.
std::vector<std::string> explain_no_candidate_loads(const MapChoice& choice);

// Why the copy of a trace that is read twice to choose its map (standard
// input, a pipe) could not be made or written; `trace_name` as the lines
// name the trace ("standard input", "trace file 'x'").
std::string explain_spool_failure(const host::Spool& spool, std::string_view trace_name);

// Why no map was chosen when the pass over the trace for the evidence
// stopped short (memory ran out, a thread failed).
std::string explain_unfinished_evidence(std::string_view trace);

}  // namespace tool
