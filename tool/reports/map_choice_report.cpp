/*
 * Words the outcome of looking up, loading and choosing among maps, and returns the lines for the
 * caller to write. describe_map_choice() goes through the candidates once, sorting them into those
 * that failed and those that loaded, then has verdict_line() word the choice, with doubt() giving
 * the reason when the evidence is weak. failure_reason() serves both a choice and a single
 * candidate, so a failed load reads the same in either.
 */
#include "tool/reports/map_choice_report.h"

#include "tool/reports/diagnostics.h"

namespace tool {

namespace {

std::string origin_of(const MapCandidate& candidate) {
  return candidate.directory ? "(in the directory " + quoted(*candidate.directory) + ", named with -m)"
                             : "(named with -m)";
}

// Only a count of exactly 1 takes the singular, so zero reads "0 publics".
std::string count_of(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string publics_of(const SymbolTable& table) {
  // The last slot ends the table and is no public, so 37 slots give "36 publics". The empty table
  // is tested first because 0 - 1 would wrap to a huge unsigned number.
  return count_of(table.slots().empty() ? 0 : table.slots().size() - 1, "public", "publics");
}

// "K of S sections begin in _sdtcs".
std::string sections_in_anchor(std::uint64_t in_anchor, std::uint64_t sections) {
  // The verb follows the total, not the part: "1 of 3 sections begin", but "1 of 1 section
  // begins".
  return std::to_string(in_anchor) + " of " + count_of(sections, "section begins", "sections begin") + " in _sdtcs";
}

// Why a candidate did not load, after its name.
std::string failure_reason(const CandidateLoad& load) {
  // An open error decides before the load status is looked at.
  if (load.open_error != 0) return "cannot open it: " + host::error_text(load.open_error);
  switch (load.load.status) {
    case MapLoadStatus::READ_FAILED:
      return load.load.error != 0 ? "cannot read it: " + host::error_text(load.load.error) : "cannot read it";
    case MapLoadStatus::OUT_OF_MEMORY:
      return "its listing does not fit in memory";
    case MapLoadStatus::NO_LISTING:
    // LOADED is here to complete the switch; describe_map_choice() asks for a reason only when a
    // candidate did not load.
    case MapLoadStatus::LOADED:
      break;
  }
  return "it has no \"Publics by Value\" listing";
}

std::string path_line(const MapPath& path) {
  const std::string named = quoted(path.given) + ", named with -m";
  switch (path.problem) {
    case MapPathProblem::NOT_FOUND:
      return cannot("find map", named, path.error);
    case MapPathProblem::NOT_LISTED:
      return cannot("list the directory", named, path.error);
    case MapPathProblem::NO_MAP_IN_DIRECTORY:
      return diagnostic("no map in the directory " + named + ": no file there has a name that ends in .MAP");
    case MapPathProblem::NONE:
      break;
  }
  // Reached only for a path without a problem, which explain_map_paths() filters out beforehand.
  return {};
}

// 'A', 'A' and 'B', 'A', 'B' and 'C'.
std::string listed(const MapChoice& choice, const std::vector<std::size_t>& indices) {
  std::string text;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // The separator goes before each name but the first, and the last one gets " and ".
    if (i > 0) text += i + 1 == indices.size() ? " and " : ", ";
    text += quoted(choice.candidates[indices[i]].candidate.host_path);
  }
  return text;
}

std::string figures_line(const CandidateEvidence& evidence, std::uint64_t sections, std::string_view trace) {
  const std::string held = count_of(evidence.publics, "public", "publics") + (evidence.has_anchor ? "" : ", no _sdtcs");
  return diagnostic(std::string(trace) + ": map " + quoted(evidence.candidate.host_path) + ": " + held + ": " +
                    sections_in_anchor(evidence.in_anchor, sections));
}

// Why the evidence does not single the chosen map out.
std::string doubt(const MapChoice& choice) {
  // Needs choice.chosen to be set, as does verdict_line(); describe_map_choice() checks it before
  // either runs.
  const CandidateEvidence& chosen = choice.candidates[*choice.chosen];
  // Tested before the anchor count, since without sections the next case would speak of "none of
  // the 0 sections".
  if (choice.sections == 0) {
    return "without evidence: the trace has no call-stack section" +
           (choice.tied.empty() ? std::string() : " to tell it from " + listed(choice, choice.tied));
  }
  if (chosen.in_anchor == 0) {
    return "without evidence: none of the " + count_of(choice.sections, "section", "sections") +
           " begins in _sdtcs under it" + (choice.tied.empty() ? "" : " or under " + listed(choice, choice.tied));
  }
  // What is left is a tie on real evidence, so this wording needs at least one index in
  // choice.tied. The chosen map's figure stands for all of them.
  const bool one = choice.tied.size() == 1;
  return "but " + listed(choice, choice.tied) + (one ? " ties" : " tie") +
         " with it: " + sections_in_anchor(chosen.in_anchor, choice.sections) + " under each";
}

std::string verdict_line(const MapChoice& choice, std::string_view trace) {
  const CandidateEvidence& chosen = choice.candidates[*choice.chosen];
  std::string chose =
      "chose map " + quoted(chosen.candidate.host_path) + " of " + std::to_string(choice.candidates.size());
  // No next best means no other candidate loaded, so three maps of which two failed give "chose
  // map 'A' of 3, the only one that loads".
  if (!choice.next_best) chose += ", the only one that loads";
  if (choice.doubtful()) {
    // Being given first explains the choice only when another map loaded too: "chose map 'A' of 3
    // as the first given, but 'B' ties with it: 4 of 9 sections begin in _sdtcs under each".
    if (choice.next_best) chose += " as the first given";
    return diagnostic(std::string(trace) + ": warning: " + chose + ", " + doubt(choice));
  }
  chose += ": " + sections_in_anchor(chosen.in_anchor, choice.sections);
  if (choice.next_best) {
    const CandidateEvidence& next = choice.candidates[*choice.next_best];
    // Only the bare figures are given, as the chosen map's part has just said what they count: ";
    // next best 'B': 2 of 9".
    chose += "; next best " + quoted(next.candidate.host_path) + ": " + std::to_string(next.in_anchor) + " of " +
             std::to_string(choice.sections);
  }
  return diagnostic(std::string(trace) + ": " + chose);
}

}  // namespace

std::vector<std::string> explain_map_paths(const MapCandidates& candidates) {
  std::vector<std::string> lines;
  for (const MapPath& path : candidates.paths) {
    if (path.problem != MapPathProblem::NONE) lines.push_back(path_line(path));
  }
  return lines;
}

std::string explain_candidate_failure(const MapCandidate& candidate, const CandidateLoad& load) {
  return diagnostic("map file " + quoted(candidate.host_path) + " " + origin_of(candidate) + ": " +
                    failure_reason(load));
}

std::string describe_named_map(const MapCandidate& candidate, const SymbolTable& table) {
  return diagnostic("map file " + quoted(candidate.host_path) + " " + origin_of(candidate) + ": " + publics_of(table));
}

// Fills the figures whether or not -v was given; leaving them out is up to the caller.
MapChoiceLines describe_map_choice(const MapChoice& choice, std::string_view trace) {
  MapChoiceLines lines;
  for (const CandidateEvidence& evidence : choice.candidates) {
    if (!evidence.load.loaded()) {
      lines.passed_over.push_back(diagnostic(std::string(trace) + ": passed over map " +
                                             quoted(evidence.candidate.host_path) + ": " +
                                             failure_reason(evidence.load)));
    } else {
      lines.figures.push_back(figures_line(evidence, choice.sections, trace));
    }
  }
  // Without a chosen map the verdict stays an empty string, which a caller must not take for a
  // line.
  if (choice.chosen) lines.verdict = verdict_line(choice, trace);
  return lines;
}

std::vector<std::string> explain_no_candidate_loads(const MapChoice& choice) {
  std::vector<std::string> lines;
  for (const CandidateEvidence& evidence : choice.candidates) {
    lines.push_back(explain_candidate_failure(evidence.candidate, evidence.load));
  }
  // The total comes last, after the reason for each candidate.
  lines.push_back(diagnostic("none of the " + std::to_string(choice.candidates.size()) + " maps named with -m loads"));
  return lines;
}

std::string explain_unfinished_evidence(std::string_view trace) {
  return diagnostic(std::string(trace) +
                    ": no map chosen: the pass that reads the sections' first frames stopped before the trace's "
                    "end (memory ran out)");
}

std::string explain_spool_failure(const host::Spool& spool, std::string_view trace_name) {
  // The trace name is put in without quotes because it comes already worded, as in "standard
  // input".
  const std::string copy = "a temporary file in " + quoted(spool.directory) + " to hold " + std::string(trace_name) +
                           " while its map is chosen";
  // Any failure other than MAKE is worded as a failed write.
  return cannot(spool.failure == host::Spool::Failure::MAKE ? "make" : "write", copy, spool.error);
}

}  // namespace tool
