#include "tool/command/tracesym_run.h"

#include <memory>
#include <optional>

#include "host/spool.h"
#include "tool/command/batch_run.h"
#include "tool/command/choose_map.h"
#include "tool/command/command_line.h"
#include "tool/command/help_text.h"
#include "tool/command/run_steps.h"
#include "tool/command/statuses.h"
#include "tool/pass/output_stream.h"
#include "tool/pass/threaded_pass.h"
#include "tool/pass/trace_rewriter.h"
#include "tool/reports/calibration_report.h"
#include "tool/reports/map_choice_report.h"
#include "tool/reports/map_explanation.h"
#include "tool/symbols/map_candidates.h"
#include "tool/symbols/map_search.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

namespace {

constexpr std::string_view USAGE = "usage:  tracesym [-o outfile] trcfile\n";
constexpr std::string_view NO_TRACE_FILE = "No trace file specified.\n";
constexpr std::string_view CANNOT_OPEN_OUTPUT = "Could not open output file.\n";
constexpr std::string_view CANNOT_OPEN_TRACE = "Could not open trace file.\n";
constexpr std::string_view CANNOT_WRITE_OUTPUT = "Could not write output file.\n";
constexpr std::string_view CANNOT_READ_TRACE = "Could not read trace file.\n";

RunOutcome failure(std::string_view message, std::vector<std::string> explanation) {
  return {STATUS_FAILED, std::string(message), false, std::move(explanation)};
}
RunOutcome failure_on_standard_error(std::string_view message, std::string explanation) {
  return {STATUS_FAILED, std::string(message), true, {std::move(explanation)}};
}

// What the option that took the last argument made of it.
std::string taken_as(const CommandLine& command) {
  const std::string_view option = command.took_trace;
  const char letter = option.size() >= 2 ? option[1] : '\0';
  if (option == "--map" || letter == 'm' || letter == 'M') return quoted(command.map_paths.back()) + ", as a map";
  if (option == "--output-dir" || letter == 'd' || letter == 'D') {
    return quoted(*command.output_dir) + ", as the output directory";
  }
  return quoted(command.output_path) + ", as the output file";
}

RunOutcome no_trace_file(const CommandLine& command) {
  RunOutcome outcome{STATUS_NO_TRACE_FILE, std::string(NO_TRACE_FILE), false, {}};
  if (command.output_took_trace) {
    outcome.explanation.push_back(diagnostic(command.took_trace + " took the last argument, " + taken_as(command) +
                                             "; name the trace file after it"));
  } else {
    outcome.explanation.push_back(diagnostic("the last argument, the trace file's name, is empty"));
  }
  return outcome;
}

// A run from the opening of the output to its close: each step either
// leaves the run ready for the next or gives the outcome that ends it.
class Run {
 public:
  Run(host::Host& host, const CommandLine& command, Diagnostics& notes)
      : host_(host), command_(command), notes_(notes) {}

  RunOutcome run() {
    if (std::optional<RunOutcome> failed = open_output()) return *failed;
    if (std::optional<RunOutcome> failed = open_trace()) return *failed;
    if (std::optional<RunOutcome> failed = refuse_same_file()) return *failed;
    SymbolTable table;
    if (std::optional<RunOutcome> failed = find_map(table)) return *failed;
    return finish(rewrite(table));
  }

  // --which-map: the map the run would load, on standard output, and why,
  // in the words of -v; no output file is opened. A trace is read only to
  // choose among several maps.
  RunOutcome which_map(bool trace_named) {
    SymbolTable table;
    telling_map_ = true;
    trace_named_ = trace_named;
    if (std::optional<RunOutcome> failed = find_map(table)) return *failed;
    host::close_file(trace_);
    return {STATUS_SUCCESS, map_path_ + "\n", false, {}};
  }

 private:
  bool output_is_named() const { return !command_.output_path.empty() && command_.output_path != STANDARD_STREAM; }
  bool trace_is_standard_input() const { return command_.trace_path == STANDARD_STREAM; }
  host::File& output() { return output_is_named() ? *output_file_ : host_.standard_output(); }
  std::string output_name() const {
    return output_is_named() ? "output file " + quoted(command_.output_path) : "standard output";
  }
  std::string trace_name() const {
    return trace_is_standard_input() ? "standard input" : "trace file " + quoted(command_.trace_path);
  }

  std::optional<RunOutcome> open_output() {
    if (!output_is_named()) return std::nullopt;
    const int error = host_.open_file(output_file_, command_.output_path, host::Creation::CREATE_IF_MISSING,
                                      host::Access::WRITE_ONLY);
    if (error == 0) return std::nullopt;
    return failure(CANNOT_OPEN_OUTPUT, {cannot("open", output_name(), error)});
  }

  // A lone --help, --version or --which-map names a trace file only when
  // one of that name opens.
  std::optional<RunOutcome> open_trace() {
    if (trace_is_standard_input()) {
      trace_ = host_.open_standard_input();
      threads_ = 1;  // standard input is read on one thread, whatever it is
      return std::nullopt;
    }
    const int error = host_.open_file(trace_, command_.trace_path, host::Creation::MUST_EXIST, host::Access::READ_ONLY);
    if (error == 0) {
      threads_ = pass_threads(host_, *trace_);
      return std::nullopt;
    }
    if (command_.request == LoneRequest::HELP) return RunOutcome{0, std::string(help_text()), false, {}};
    if (command_.request == LoneRequest::VERSION) return RunOutcome{0, version_text(), false, {}};
    if (command_.request == LoneRequest::WHICH_MAP) return Run(host_, command_, notes_).which_map(false);
    return failure(CANNOT_OPEN_TRACE, {cannot("open", trace_name(), error)});
  }

  // Only regular files hold data that the run could destroy: a terminal is
  // both standard input and standard output, and the null device may be
  // both too. When the output that is the trace is standard output itself,
  // the fixed message goes to standard error, so that nothing is written
  // into the trace.
  std::optional<RunOutcome> refuse_same_file() {
    if (!host::same_regular_file(*trace_, output())) return std::nullopt;
    const std::string trace = trace_is_standard_input() ? "the trace file itself (standard input)"
                                                        : "the trace file " + quoted(command_.trace_path) + " itself";
    RunOutcome refused =
        failure(CANNOT_OPEN_OUTPUT, {diagnostic(output_name() + " is " + trace + "; nothing was written")});
    refused.to_standard_error = !output_is_named();
    return refused;
  }

  // The map: searched for, named with -m, or chosen among the candidates.
  std::optional<RunOutcome> find_map(SymbolTable& table) {
    if (command_.map_paths.empty()) return search_map(table);
    const MapCandidates found = find_map_candidates(host_, command_.map_paths);
    if (!found.usable()) return no_map(explain_map_paths(found));
    if (found.candidates.size() == 1) return load_named_map(table, found.candidates.front());
    return choose_among(table, found.candidates);
  }

  std::optional<RunOutcome> search_map(SymbolTable& table) {
    const MapSearch map = load_map(table, host_, MAP_NAME, symbol_names(command_));
    if (!map.loaded()) return no_map(explain_map_failure(map));
    if (tells_map()) notes_.report(describe_found_map(map, table));
    map_path_ = map.host_path;
    return std::nullopt;
  }

  std::optional<RunOutcome> load_named_map(SymbolTable& table, const MapCandidate& candidate) {
    if (std::optional<RunOutcome> failed =
            tool::load_named_map(table, host_, candidate, command_, tells_map(), notes_)) {
      return failed;
    }
    map_path_ = candidate.host_path;
    return std::nullopt;
  }

  // The trace is read for the evidence, then again by the pass.
  std::optional<RunOutcome> choose_among(SymbolTable& table, const std::vector<MapCandidate>& candidates) {
    if (!trace_named_) {
      return usage_error("--which-map with " + std::to_string(candidates.size()) +
                         " candidate maps needs the trace to choose by");
    }
    if (trace_ == nullptr) {
      if (std::optional<RunOutcome> failed = open_trace()) return failed;
    }
    if (std::optional<RunOutcome> failed = make_trace_rereadable()) return failed;
    PassOptions options;
    options.threads = threads_;
    ChosenMap chosen = choose_map(host_, candidates, *trace_, options, symbol_names(command_));
    if (chosen.read_failed) {
      return failure_on_standard_error(CANNOT_READ_TRACE, cannot("read", trace_name(), chosen.read_error));
    }
    if (chosen.evidence_stopped) {
      return no_map({explain_unfinished_evidence(trace_label(command_.trace_path))});
    }
    if (!chosen.choice.chosen) return no_map(explain_no_candidate_loads(chosen.choice));
    report_choice(chosen.choice);
    if (!trace_->rewind()) {
      return failure_on_standard_error(CANNOT_READ_TRACE, cannot("read again", trace_name(), trace_->last_error()));
    }
    table = std::move(chosen.table);
    map_path_ = chosen.choice.candidates[*chosen.choice.chosen].candidate.host_path;
    return std::nullopt;
  }

  // Standard input and other streams are read once: they are copied into a
  // temporary file, which the choice and the pass read in turn.
  std::optional<RunOutcome> make_trace_rereadable() {
    if (!trace_is_standard_input() && trace_->is_regular_file()) return std::nullopt;
    host::Spool spool = host::spool_to_temporary_file(host_, *trace_);
    if (spool.failure == host::Spool::Failure::READ) {
      return failure_on_standard_error(CANNOT_READ_TRACE, cannot("read", trace_name(), spool.error));
    }
    if (spool.failure != host::Spool::Failure::NONE) {
      return no_map({explain_spool_failure(spool, trace_name())});
    }
    trace_ = std::move(spool.file);
    return std::nullopt;
  }

  void report_choice(const MapChoice& choice) {
    report_map_choice(choice, command_.trace_path, tells_map(), notes_);
    choice_doubtful_ = choice.doubtful();
  }

  // Whether the map found is described: with -v, and always for --which-map.
  bool tells_map() const { return telling_map_ || command_.verbose; }

  // The pass, from the truncation of the output file to its flush.
  RunOutcome rewrite(const SymbolTable& table) {
    if (output_is_named() && !output().truncate()) return cannot_write();
    OutputStream stream(output());
    const TracePass pass =
        pass_over_trace(std::move(trace_), command_.trace_path, stream, table, threads_, command_, notes_);
    if (pass.write_failed()) return cannot_write();
    // The output is not what it should be, though every write went through:
    // the fixed message of a failed write, and why.
    if (const std::optional<std::string> why = why_stopped_short(pass.outcome, output_name())) {
      return failure_on_standard_error(CANNOT_WRITE_OUTPUT, *why);
    }
    if (pass.outcome.read_failed) {
      return failure_on_standard_error(CANNOT_READ_TRACE, cannot("read", trace_name(), pass.outcome.read_error));
    }
    // --strict: the output stands, but a script learns that its names are
    // in doubt.
    if (strict_fails(command_, pass, choice_doubtful_)) return {STATUS_STRICT, {}, false, {}};
    return {};
  }

  // A failed close is a failed write, also after --strict's status.
  RunOutcome finish(RunOutcome outcome) {
    if (!output_is_named()) return outcome;
    const int error = host::close_file(output_file_);
    if (error != 0 && outcome.status < STATUS_FAILED) {
      return failure_on_standard_error(CANNOT_WRITE_OUTPUT, cannot("write", output_name(), error));
    }
    return outcome;
  }

  RunOutcome cannot_write() {
    return failure_on_standard_error(CANNOT_WRITE_OUTPUT, cannot("write", output_name(), output().last_error()));
  }

  host::Host& host_;
  const CommandLine& command_;
  Diagnostics& notes_;
  std::unique_ptr<host::File> output_file_;
  std::unique_ptr<host::File> trace_;
  unsigned threads_ = 1;
  // Whether the choice of the map was a tie or without evidence, which
  // counts for --strict like a warning of the pass.
  bool choice_doubtful_ = false;
  // --which-map: the map is always described, and the trace may be absent.
  bool telling_map_ = false;
  bool trace_named_ = true;
  std::string map_path_;  // the map loaded, as opened on this host
};

// What the scan passed over is told, so that a user who meant it to count
// learns that it did not.
void tell_ignored(const CommandLine& command, Diagnostics& notes) {
  if (!command.ignored_words.empty()) {
    std::string words;
    for (const std::string& word : command.ignored_words) words += (words.empty() ? "" : ", ") + quoted(word);
    notes.report(
        diagnostic("ignored " + words + ": only the last argument is the trace file (-d DIR rewrites several)"));
  }
  for (const std::string& option : command.ignored_options) {
    notes.report(diagnostic("ignored option " + quoted(option) + " (see tracesym --help)"));
  }
}

}  // namespace

RunOutcome run_tracesym(std::span<const std::string_view> arguments, host::Host& host, Diagnostics& notes) {
  const CommandLine command = scan_command_line(arguments);
  if (command.show_usage) return {STATUS_SUCCESS, std::string(USAGE), false, {}};
  if (command.usage_error) return usage_error(*command.usage_error);
  tell_ignored(command, notes);
  if (command.output_dir && !command.trace_paths.empty()) return run_batch(command, host, notes);
  if (command.which_map) return Run(host, command, notes).which_map(!command.trace_path.empty());
  if (command.trace_path.empty()) return no_trace_file(command);
  // The output file is opened first but truncated only once the trace and
  // the map are ready, so that a failed run loses nothing.
  return Run(host, command, notes).run();
}

}  // namespace tool
