#include "tool/command/batch_run.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "host/spool.h"
#include "tool/command/choose_map.h"
#include "tool/command/run_steps.h"
#include "tool/command/statuses.h"
#include "tool/pass/output_stream.h"
#include "tool/pass/thread_budget.h"
#include "tool/pass/threaded_pass.h"
#include "tool/reports/calibration_report.h"
#include "tool/reports/map_choice_report.h"
#include "tool/symbols/map_candidates.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

namespace {

// The closing count names the failed traces when there are at most this
// many.
constexpr std::size_t NAMED_FAILURES = 10;
// Traces rewritten side by side, as threads of the pass are counted.
constexpr unsigned MAXIMUM_BUDGET = 64;

bool names_a_file(std::string_view name) { return !name.empty() && name != "." && name != ".."; }

bool precedes(const host::FileIdentity& a, const host::FileIdentity& b) {
  return a.device != b.device ? a.device < b.device : a.number < b.number;
}

// Why the whole run is refused before anything is written: two traces
// would be written under the same name, compared as the host compares
// names, or a trace's output would be a trace itself.
std::optional<std::string> refusal(const CommandLine& command, host::Host& host) {
  const std::vector<std::string>& traces = command.trace_paths;
  const std::string& directory = *command.output_dir;
  std::vector<std::pair<std::string, std::size_t>> keys;
  for (std::size_t i = 0; i < traces.size(); ++i) {
    const std::string_view name = host.file_name_of(traces[i]);
    if (names_a_file(name)) keys.emplace_back(host.file_name_key(name), i);
  }
  std::sort(keys.begin(), keys.end());
  for (std::size_t k = 1; k < keys.size(); ++k) {
    if (keys[k].first != keys[k - 1].first) continue;
    const std::string& first = traces[keys[k - 1].second];
    return "the traces " + quoted(first) + " and " + quoted(traces[keys[k].second]) +
           " have the same file name: both would be written to " +
           quoted(host.path_in_directory(directory, host.file_name_of(first)));
  }
  std::vector<std::pair<host::FileIdentity, std::size_t>> identities;
  for (std::size_t i = 0; i < traces.size(); ++i) {
    if (const std::optional<host::FileIdentity> identity = host.path_identity(traces[i])) {
      identities.emplace_back(*identity, i);
    }
  }
  const auto by_identity = [](const auto& a, const auto& b) { return precedes(a.first, b.first); };
  std::sort(identities.begin(), identities.end(), by_identity);
  for (const std::string& trace : traces) {
    const std::string_view name = host.file_name_of(trace);
    if (!names_a_file(name)) continue;
    const std::string output = host.path_in_directory(directory, name);
    const std::optional<host::FileIdentity> identity = host.path_identity(output);
    if (!identity) continue;
    const auto same =
        std::lower_bound(identities.begin(), identities.end(), std::pair(*identity, std::size_t{0}), by_identity);
    if (same == identities.end() || same->first != *identity) continue;
    return "the output file " + quoted(output) + " would be the trace file " + quoted(traces[same->second]) +
           " itself; nothing was written";
  }
  return std::nullopt;
}

// The maps of the run: one map for every trace (the one searched for, or
// the only one named with -m), or the candidates of several, loaded once,
// among which each trace chooses by its own evidence.
class BatchMaps {
 public:
  // Loads them and with -v says which; the outcome that ends the run when
  // there is no map.
  std::optional<RunOutcome> load(host::Host& host, const CommandLine& command, Diagnostics& notes) {
    if (command.map_paths.empty()) return load_run_map(table_, host, command, notes);
    const MapCandidates found = find_map_candidates(host, command.map_paths);
    if (!found.usable()) return no_map(explain_map_paths(found));
    if (found.candidates.size() == 1) {
      return load_named_map(table_, host, found.candidates.front(), command, command.verbose, notes);
    }
    candidates_ = load_candidates(host, found.candidates, symbol_names(command));
    MapChoice none;
    for (std::size_t i = 0; i < candidates_->candidates.size(); ++i) {
      if (candidates_->loads[i].loaded()) return std::nullopt;
      none.candidates.push_back({candidates_->candidates[i], candidates_->loads[i]});
    }
    return no_map(explain_no_candidate_loads(none));
  }

  bool choosing() const { return candidates_.has_value(); }
  const SymbolTable& only_map() const { return table_; }
  const LoadedCandidates& candidates() const { return *candidates_; }

 private:
  SymbolTable table_;
  std::optional<LoadedCandidates> candidates_;
};

// What the traces came to, from the threads that rewrite them: the worst
// status, the number that failed (8 or 4) and the first of those in the
// order given.
class Tally {
 public:
  void add(std::size_t trace, int status) {
    const std::lock_guard lock(mutex_);
    worst_ = std::max(worst_, status);
    if (status != STATUS_FAILED && status != STATUS_NO_TRACE_FILE) return;
    ++failed_;
    first_failed_.insert(trace);
    if (first_failed_.size() > NAMED_FAILURES) first_failed_.erase(std::prev(first_failed_.end()));
  }

  int worst() const { return worst_; }

  // "tracesym: 2 of 5 traces failed: 'a.trc', 'b.trc'"; none when none did.
  std::optional<std::string> closing_line(const std::vector<std::string>& traces) const {
    if (failed_ == 0) return std::nullopt;
    std::string line = std::to_string(failed_) + " of " + std::to_string(traces.size()) +
                       (traces.size() == 1 ? " trace" : " traces") + " failed";
    if (failed_ <= NAMED_FAILURES) {
      const char* separator = ": ";
      for (const std::size_t trace : first_failed_) {
        line += separator + quoted(traces[trace]);
        separator = ", ";
      }
    }
    return diagnostic(line);
  }

 private:
  std::mutex mutex_;
  int worst_ = STATUS_SUCCESS;
  std::size_t failed_ = 0;
  std::set<std::size_t> first_failed_;
};

// One trace of the run, from the opening of the trace to the close of its
// output. Every failure is told on standard error with the file's name, in
// the place of the design's fixed message; a trace that does not open
// leaves nothing in DIR.
class TraceJob {
 public:
  TraceJob(host::Host& host, const CommandLine& command, Diagnostics& notes, ThreadBudget& budget,
           unsigned large_trace_threads, const BatchMaps& maps, const std::string& trace_path)
      : host_(host),
        command_(command),
        notes_(notes),
        budget_(budget),
        large_trace_threads_(large_trace_threads),
        maps_(maps),
        trace_path_(trace_path),
        output_path_(host.path_in_directory(*command.output_dir, host.file_name_of(trace_path))) {}

  int run() {
    if (trace_path_.empty()) return told(STATUS_NO_TRACE_FILE, diagnostic("an empty argument names no trace file"));
    std::unique_ptr<host::File> trace;
    int error = host_.open_file(trace, trace_path_, host::Creation::MUST_EXIST, host::Access::READ_ONLY);
    if (error != 0) return told(STATUS_FAILED, cannot("open", trace_name(), error));
    // A large trace's pass takes its workers from what the budget has free:
    // none while every processor rewrites a trace of its own, and then the
    // pass runs on its one thread.
    const unsigned wanted = pass_threads(*trace, large_trace_threads_);
    const ThreadLease workers(budget_, wanted > 1 ? wanted : 0, 2);
    threads_ = std::max(workers.threads(), 1u);
    if (maps_.choosing()) {
      if (const std::optional<int> failed = choose_map(trace)) return *failed;
    }
    error = host_.open_file(output_, output_path_, host::Creation::CREATE_IF_MISSING, host::Access::WRITE_ONLY);
    if (error != 0) return told(STATUS_FAILED, cannot("open", output_name(), error));
    if (host::same_regular_file(*trace, *output_)) {
      host::close_file(output_);
      return told(STATUS_FAILED,
                  diagnostic(output_name() + " is the " + trace_name() + " itself; nothing was written"));
    }
    const int status = rewrite(std::move(trace));
    error = host::close_file(output_);
    if (error != 0 && status < STATUS_FAILED) return told(STATUS_FAILED, cannot("write", output_name(), error));
    return status;
  }

 private:
  std::string trace_name() const { return "trace file " + quoted(trace_path_); }
  std::string output_name() const { return "output file " + quoted(output_path_); }

  int told(int status, const std::string& line) {
    notes_.report(line);
    return status;
  }

  // The candidate that the trace's evidence chooses, told as a run over
  // the trace alone tells it. A trace that is not a regular file is copied
  // to a temporary file first, to be read twice.
  std::optional<int> choose_map(std::unique_ptr<host::File>& trace) {
    if (!trace->is_regular_file()) {
      host::Spool spool = host::spool_to_temporary_file(host_, *trace);
      if (spool.failure == host::Spool::Failure::READ)
        return told(STATUS_FAILED, cannot("read", trace_name(), spool.error));
      if (spool.failure != host::Spool::Failure::NONE)
        return told(STATUS_FAILED, explain_spool_failure(spool, trace_name()));
      trace = std::move(spool.file);
    }
    PassOptions options;
    options.threads = threads_;
    const TraceChoice chosen = choose_for_trace(maps_.candidates(), *trace, options);
    if (chosen.read_failed) return told(STATUS_FAILED, cannot("read", trace_name(), chosen.read_error));
    if (chosen.evidence_stopped) return told(STATUS_FAILED, explain_unfinished_evidence(trace_label(trace_path_)));
    report_map_choice(chosen.choice, trace_path_, command_.verbose, notes_);
    if (!trace->rewind()) return told(STATUS_FAILED, cannot("read again", trace_name(), trace->last_error()));
    table_ = &maps_.candidates().tables[*chosen.choice.chosen];
    choice_doubtful_ = chosen.choice.doubtful();
    return std::nullopt;
  }

  int rewrite(std::unique_ptr<host::File> trace) {
    if (!output_->truncate()) return told(STATUS_FAILED, cannot("write", output_name(), output_->last_error()));
    OutputStream stream(*output_);
    const TracePass pass = pass_over_trace(std::move(trace), trace_path_, stream, *table_, threads_, command_, notes_);
    if (pass.write_failed()) return told(STATUS_FAILED, cannot("write", output_name(), output_->last_error()));
    if (const std::optional<std::string> why = why_stopped_short(pass.outcome, output_name())) {
      return told(STATUS_FAILED, *why);
    }
    if (pass.outcome.read_failed) return told(STATUS_FAILED, cannot("read", trace_name(), pass.outcome.read_error));
    return strict_fails(command_, pass, choice_doubtful_) ? STATUS_STRICT : STATUS_SUCCESS;
  }

  host::Host& host_;
  const CommandLine& command_;
  Diagnostics& notes_;
  ThreadBudget& budget_;
  const unsigned large_trace_threads_;
  const BatchMaps& maps_;
  const std::string& trace_path_;
  const std::string output_path_;
  std::unique_ptr<host::File> output_;
  unsigned threads_ = 1;
  const SymbolTable* table_ = &maps_.only_map();
  // Whether the choice of the map was a tie or without evidence, which
  // counts for --strict like a warning of the pass.
  bool choice_doubtful_ = false;
};

// The traces, taken in the order given by threads that each hold one of the
// budget while they work; those left over are free for the passes over
// large traces, and so are the threads that have finished.
class Batch {
 public:
  Batch(host::Host& host, const CommandLine& command, Diagnostics& notes, const BatchMaps& maps)
      : host_(host),
        command_(command),
        notes_(notes),
        maps_(maps),
        budget_size_(std::clamp(chosen_threads(host).value_or(host.processor_count()), 1u, MAXIMUM_BUDGET)),
        budget_(budget_size_),
        large_trace_threads_(large_trace_threads(host)) {}

  // The threads' shares of the budget are taken before any of them starts,
  // so that no pass leases one that a thread about to start counts on;
  // each gives its own back when it finds no trace left.
  RunOutcome run() {
    const auto workers = static_cast<unsigned>(std::min<std::size_t>(budget_size_, command_.trace_paths.size()));
    const unsigned held = budget_.take(workers);
    std::vector<std::thread> threads;
    try {
      while (threads.size() + 1 < held) threads.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // Fewer threads than the processors allow rewrite the same traces.
    }
    budget_.give_back(held - 1 - static_cast<unsigned>(threads.size()));
    work();
    for (std::thread& thread : threads) thread.join();
    RunOutcome outcome{tally_.worst(), {}, false, {}};
    if (std::optional<std::string> closing = tally_.closing_line(command_.trace_paths)) {
      outcome.explanation.push_back(std::move(*closing));
    }
    return outcome;
  }

 private:
  void work() {
    for (std::size_t trace = next_++; trace < command_.trace_paths.size(); trace = next_++) {
      const std::string& path = command_.trace_paths[trace];
      TraceJob job(host_, command_, notes_, budget_, large_trace_threads_, maps_, path);
      tally_.add(trace, job.run());
    }
    budget_.give_back(1);
  }

  host::Host& host_;
  const CommandLine& command_;
  SerializedDiagnostics notes_;
  const BatchMaps& maps_;
  const unsigned budget_size_;
  ThreadBudget budget_;
  const unsigned large_trace_threads_;
  std::atomic<std::size_t> next_ = 0;
  Tally tally_;
};

}  // namespace

RunOutcome run_batch(const CommandLine& command, host::Host& host, Diagnostics& notes) {
  if (std::optional<std::string> reason = refusal(command, host)) return usage_error(*reason);
  BatchMaps maps;
  if (std::optional<RunOutcome> failed = maps.load(host, command, notes)) return *failed;
  if (const int error = host.create_directory(*command.output_dir)) {
    return RunOutcome{
        STATUS_FAILED, {}, false, {cannot("create", "output directory " + quoted(*command.output_dir), error)}};
  }
  return Batch(host, command, notes, maps).run();
}

}  // namespace tool
