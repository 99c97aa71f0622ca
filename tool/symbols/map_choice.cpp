/*
 * Ranks the loaded candidate maps by their in_anchor figures, which must be filled in before
 * decide runs. It picks the winner, repeats the search without it for the runner-up, then collects
 * the ties.
 */
#include "tool/symbols/map_choice.h"

namespace tool {

namespace {

// The loaded candidate with the most sections in _sdtcs, the first among
// equals, leaving one out.
std::optional<std::size_t> best_of(const std::vector<CandidateEvidence>& candidates,
                                   std::optional<std::size_t> left_out) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i == left_out || !candidates[i].load.loaded()) continue;
    // The strict comparison keeps the earliest of equals: figures 3, 7, 7 choose index 1.
    if (!best || candidates[i].in_anchor > candidates[*best].in_anchor) best = i;
  }
  return best;
}

}  // namespace

bool MapChoice::doubtful() const { return chosen && (!tied.empty() || candidates[*chosen].in_anchor == 0); }

void decide(MapChoice& choice) {
  choice.chosen = best_of(choice.candidates, std::nullopt);
  choice.next_best = choice.chosen ? best_of(choice.candidates, choice.chosen) : std::nullopt;
  choice.tied.clear();
  if (!choice.chosen) return;
  const std::uint64_t best = choice.candidates[*choice.chosen].in_anchor;
  // An earlier equal would itself have been chosen, so ties can only follow; with 3, 7, 7 that is
  // index 2.
  for (std::size_t i = *choice.chosen + 1; i < choice.candidates.size(); ++i) {
    if (choice.candidates[i].load.loaded() && choice.candidates[i].in_anchor == best) choice.tied.push_back(i);
  }
}

}  // namespace tool
