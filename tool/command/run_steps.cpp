/*
 * Carries a run from loading its map to judging its rewritten trace. The two loaders fill the
 * caller's SymbolTable and return nothing when the run may go on, or else the outcome that ends
 * it. The filled table goes into pass_over_trace, whose TracePass gives why_stopped_short and
 * strict_fails what they judge by. Nothing is kept here between calls.
 */
#include "tool/command/run_steps.h"

#include "tool/command/statuses.h"
#include "tool/pass/rewrite_trace.h"
#include "tool/reports/calibration_report.h"
#include "tool/reports/map_choice_report.h"
#include "tool/reports/map_explanation.h"
#include "tool/symbols/map_search.h"

namespace tool {

namespace {

constexpr std::string_view CANNOT_LOAD_MAP = "Could not read map file into memory.\n";

}  // namespace

// The message is for standard output (the false), while the explanation goes to standard error.
RunOutcome no_map(std::vector<std::string> explanation) {
  return RunOutcome{STATUS_FAILED, std::string(CANNOT_LOAD_MAP), false, std::move(explanation)};
}

std::optional<RunOutcome> load_run_map(SymbolTable& table, host::Host& host, const CommandLine& command,
                                       Diagnostics& notes) {
  const MapSearch map = load_map(table, host, MAP_NAME, symbol_names(command));
  if (!map.loaded()) return no_map(explain_map_failure(map));
  if (command.verbose) notes.report(describe_found_map(map, table));
  return std::nullopt;
}

std::optional<RunOutcome> load_named_map(SymbolTable& table, host::Host& host, const MapCandidate& candidate,
                                         const CommandLine& command, bool tell, Diagnostics& notes) {
  const CandidateLoad load = load_candidate(table, host, candidate, symbol_names(command));
  if (!load.loaded()) return no_map({explain_candidate_failure(candidate, load)});
  if (tell) notes.report(describe_named_map(candidate, table));
  return std::nullopt;
}

// The candidates passed over and the verdict are told whatever `figures` says; it adds only the
// lines between them.
void report_map_choice(const MapChoice& choice, std::string_view trace_path, bool figures, Diagnostics& notes) {
  const MapChoiceLines lines = describe_map_choice(choice, trace_label(trace_path));
  for (const std::string& line : lines.passed_over) notes.report(line);
  if (figures) {
    for (const std::string& line : lines.figures) notes.report(line);
  }
  notes.report(lines.verdict);
}

TracePass pass_over_trace(std::unique_ptr<host::File> trace, std::string_view trace_path, OutputStream& stream,
                          const SymbolTable& table, unsigned threads, const CommandLine& command, Diagnostics& notes) {
  CalibrationReport report(notes, trace_label(trace_path), command.verbose);
  PassOptions options;
  options.form.lf = command.lf;
  options.threads = threads;
  TracePass pass;
  // The callback holds `report` by reference and hands it each section that the pass gives out.
  pass.outcome = rewrite_trace(
      std::move(trace), stream, table, [&report](const SectionCalibration& section) { report.section(section); },
      options);
  // After a failed read or write or an early stop, the count would cover only part of the trace,
  // so it is not passed on.
  if (!pass.outcome.read_failed && !pass.outcome.write_failed && pass.outcome.stopped == PassStop::NONE) {
    report.trace_read(pass.outcome.sections);
  }
  // Comes before names_doubtful() is asked, so that the answer is taken from the completed report.
  report.finish();
  // Tried even after a failed pass; TracePass::write_failed() counts a failure of either.
  pass.flushed = stream.flush();
  pass.names_doubtful = report.names_doubtful();
  return pass;
}

std::optional<std::string> why_stopped_short(const RewriteOutcome& outcome, std::string_view output_name) {
  if (outcome.stopped == PassStop::NONE) return std::nullopt;
  // Any stop other than OUT_OF_MEMORY is told as a failed thread.
  const std::string why = outcome.stopped == PassStop::OUT_OF_MEMORY ? "memory ran out" : "a thread of the pass failed";
  return diagnostic("cannot write " + std::string(output_name) + " in full: " + why + " after line " +
                    std::to_string(outcome.lines_written) + " of the trace, and the output ends there");
}

bool strict_fails(const CommandLine& command, const TracePass& pass, bool map_doubtful) {
  return command.strict && (pass.names_doubtful || map_doubtful);
}

// The message stays empty, so standard output gets nothing and both lines go to standard error.
RunOutcome usage_error(std::string_view reason) {
  constexpr std::string_view TRY_HELP = "Try 'tracesym --help' for more information.";
  return {STATUS_USAGE, {}, false, {diagnostic(reason), std::string(TRY_HELP)}};
}

}  // namespace tool
