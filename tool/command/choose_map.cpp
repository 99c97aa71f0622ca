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

// Loads every candidate into its table. Among ten maps and a small trace
// the loading is nearly all the choice costs, so the listings are read side
// by side, one thread per processor; the files are opened here first, since
// a host is not asked to open files from several threads at once.
std::vector<CandidateLoad> load_candidates(host::Host& host, std::span<const MapCandidate> candidates,
                                           std::vector<SymbolTable>& tables) {
  std::vector<CandidateLoad> loads(candidates.size());
  std::vector<std::unique_ptr<host::File>> files(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    loads[i].open_error =
        host.open_file(files[i], candidates[i].host_path, host::Creation::MUST_EXIST, host::Access::READ_ONLY);
  }
  std::atomic<std::size_t> next{0};
  const auto load_next = [&] {
    for (std::size_t i = next++; i < candidates.size(); i = next++) {
      if (files[i] != nullptr) loads[i].load = load_map_from(tables[i], std::move(files[i]));
    }
  };
  const std::size_t loaders = std::min<std::size_t>({candidates.size(), host.processor_count(), MAXIMUM_LOADERS});
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < loaders; ++i) helpers.emplace_back(load_next);
  load_next();
  for (std::thread& helper : helpers) helper.join();
  return loads;
}

}  // namespace

ChosenMap choose_map(host::Host& host, std::span<const MapCandidate> candidates, host::File& trace,
                     const PassOptions& options) {
  ChosenMap chosen;
  std::vector<SymbolTable> tables(candidates.size());
  const std::vector<CandidateLoad> loads = load_candidates(host, candidates, tables);
  std::vector<const SymbolTable*> loaded;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    CandidateEvidence evidence{candidates[i], loads[i]};
    if (evidence.load.loaded()) {
      evidence.publics = publics_in(tables[i]);
      evidence.has_anchor = tables[i].find_entry(CALIBRATION_ANCHOR).has_value();
      loaded.push_back(&tables[i]);
    }
    chosen.choice.candidates.push_back(std::move(evidence));
  }
  if (loaded.empty()) return chosen;
  const SectionEvidence evidence =
      gather_section_evidence(std::make_unique<host::BorrowedFile>(trace), loaded, options);
  if (evidence.read_failed) {
    chosen.read_failed = true;
    chosen.read_error = evidence.read_error;
    return chosen;
  }
  chosen.choice.sections = evidence.sections;
  for (std::size_t i = 0, next = 0; i < candidates.size(); ++i) {
    if (chosen.choice.candidates[i].load.loaded()) chosen.choice.candidates[i].in_anchor = evidence.in_anchor[next++];
  }
  decide(chosen.choice);
  chosen.table = std::move(tables[*chosen.choice.chosen]);
  return chosen;
}

}  // namespace tool
