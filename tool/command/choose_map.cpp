#include "tool/command/choose_map.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "host/borrowed_file.h"
#include "tool/pass/pass_state.h"
#include "tool/pass/section_evidence.h"

namespace tool {

namespace {

// Three or four loaders loaded ten maps fastest; more spent longer on
// memory of their own (a fresh heap and stack each) than they saved.
constexpr unsigned MAXIMUM_LOADERS = 4;

std::size_t publics_in(const SymbolTable& table) { return table.slots().empty() ? 0 : table.slots().size() - 1; }

}  // namespace

// Among ten maps and a small trace the loading is nearly all the choice
// costs, so the listings are read side by side, one thread per processor;
// the files are opened here first, since a host is not asked to open files
// from several threads at once.
LoadedCandidates load_candidates(host::Host& host, std::span<const MapCandidate> candidates, SymbolNames names) {
  LoadedCandidates loaded{{candidates.begin(), candidates.end()},
                          std::vector<CandidateLoad>(candidates.size()),
                          std::vector<SymbolTable>(candidates.size())};
  std::vector<std::unique_ptr<host::File>> files(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    loaded.loads[i].open_error =
        host.open_file(files[i], candidates[i].host_path, host::Creation::MUST_EXIST, host::Access::READ_ONLY);
  }
  std::atomic<std::size_t> next{0};
  const auto load_next = [&] {
    for (std::size_t i = next++; i < candidates.size(); i = next++) {
      if (files[i] != nullptr) loaded.loads[i].load = load_map_from(loaded.tables[i], std::move(files[i]), names);
    }
  };
  const std::size_t loaders = std::min<std::size_t>({candidates.size(), host.processor_count(), MAXIMUM_LOADERS});
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < loaders; ++i) helpers.emplace_back(load_next);
  load_next();
  for (std::thread& helper : helpers) helper.join();
  return loaded;
}

TraceChoice choose_for_trace(const LoadedCandidates& loaded, host::File& trace, const PassOptions& options) {
  TraceChoice chosen;
  std::vector<const SymbolTable*> tables;
  for (std::size_t i = 0; i < loaded.candidates.size(); ++i) {
    CandidateEvidence evidence{loaded.candidates[i], loaded.loads[i]};
    if (evidence.load.loaded()) {
      evidence.publics = publics_in(loaded.tables[i]);
      evidence.has_anchor = loaded.tables[i].find_entry(CALIBRATION_ANCHOR).has_value();
      tables.push_back(&loaded.tables[i]);
    }
    chosen.choice.candidates.push_back(std::move(evidence));
  }
  if (tables.empty()) return chosen;
  const SectionEvidence evidence =
      gather_section_evidence(std::make_unique<host::BorrowedFile>(trace), tables, options);
  if (evidence.read_failed) {
    chosen.read_failed = true;
    chosen.read_error = evidence.read_error;
    return chosen;
  }
  if (evidence.stopped != PassStop::NONE) {
    chosen.evidence_stopped = true;
    return chosen;
  }
  chosen.choice.sections = evidence.sections;
  for (std::size_t i = 0, next = 0; i < loaded.candidates.size(); ++i) {
    if (chosen.choice.candidates[i].load.loaded()) chosen.choice.candidates[i].in_anchor = evidence.in_anchor[next++];
  }
  decide(chosen.choice);
  return chosen;
}

ChosenMap choose_map(host::Host& host, std::span<const MapCandidate> candidates, host::File& trace,
                     const PassOptions& options, SymbolNames names) {
  LoadedCandidates loaded = load_candidates(host, candidates, names);
  TraceChoice choice = choose_for_trace(loaded, trace, options);
  ChosenMap chosen{std::move(choice.choice), {}, choice.read_failed, choice.read_error, choice.evidence_stopped};
  if (chosen.choice.chosen && !chosen.read_failed) chosen.table = std::move(loaded.tables[*chosen.choice.chosen]);
  return chosen;
}

}  // namespace tool
