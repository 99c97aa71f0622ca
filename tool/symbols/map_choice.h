// A choice among candidate maps by a trace's own evidence: every call-stack
// section's first frame lies in _sdtcs, the routine that writes the dump, so
// the map that fits the trace is the one under which most first frames lie
// there. Among equals the first in the order given wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tool/symbols/map_candidates.h"

namespace tool {

// One candidate as the choice saw it.
struct CandidateEvidence {
  MapCandidate candidate;
  CandidateLoad load;
  std::size_t publics = 0;      // the publics it holds, when it loaded
  bool has_anchor = false;      // whether it has a public named _sdtcs
  std::uint64_t in_anchor = 0;  // the sections whose first frame lies in its _sdtcs
};

struct MapChoice {
  std::vector<CandidateEvidence> candidates;  // every candidate, in order
  std::uint64_t sections = 0;                 // the trace's call-stack sections
  std::optional<std::size_t> chosen;          // none when no candidate loaded
  std::optional<std::size_t> next_best;       // the best of the others that loaded
  std::vector<std::size_t> tied;              // the others that loaded with as many sections as the chosen one

  // Whether the evidence does not single the chosen map out: others tie
  // with it, or it puts no section in _sdtcs. The names it gives may then
  // be those of another build.
  bool doubtful() const;
};

// Settles chosen, next_best and tied from the candidates' figures.
void decide(MapChoice& choice);

}  // namespace tool
