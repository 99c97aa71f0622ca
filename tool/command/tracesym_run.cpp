#include "tool/command/tracesym_run.h"

#include <memory>
#include <optional>
#include <string>

#include "tool/command/command_line.h"
#include "tool/command/help_text.h"
#include "tool/command/statuses.h"
#include "tool/pass/output_stream.h"
#include "tool/pass/thread_budget.h"
#include "tool/pass/threaded_pass.h"
#include "tool/pass/trace_rewriter.h"
#include "tool/reports/calibration_report.h"
#include "tool/reports/map_explanation.h"
#include "tool/symbols/map_search.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

namespace {

constexpr std::string_view USAGE = "usage:  tracesym [-o outfile] trcfile\n";
constexpr std::string_view NO_TRACE_FILE = "No trace file specified.\n";
constexpr std::string_view CANNOT_OPEN_OUTPUT = "Could not open output file.\n";
constexpr std::string_view CANNOT_OPEN_TRACE = "Could not open trace file.\n";
constexpr std::string_view CANNOT_LOAD_MAP = "Could not read map file into memory.\n";
constexpr std::string_view CANNOT_WRITE_OUTPUT = "Could not write output file.\n";
constexpr std::string_view CANNOT_READ_TRACE = "Could not read trace file.\n";
constexpr std::string_view MAP_NAME = "KORVEL.MAP";

constexpr std::string_view TRY_HELP = "Try 'tracesym --help' for more information.";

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
    const MapSearch map = load_map(table, host_, MAP_NAME);
    if (!map.loaded()) return failure(CANNOT_LOAD_MAP, explain_map_failure(map));
    if (command_.verbose) notes_.report(describe_found_map(map, table));
    return finish(rewrite(table));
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

  // A lone --help or --version names a trace file only when one of that name
  // opens.
  std::optional<RunOutcome> open_trace() {
    if (trace_is_standard_input()) {
      trace_ = host_.open_standard_input();
      return std::nullopt;
    }
    const int error = host_.open_file(trace_, command_.trace_path, host::Creation::MUST_EXIST, host::Access::READ_ONLY);
    if (error == 0) return std::nullopt;
    if (command_.request == LoneRequest::HELP) return RunOutcome{0, std::string(help_text()), false, {}};
    if (command_.request == LoneRequest::VERSION) return RunOutcome{0, version_text(), false, {}};
    return failure(CANNOT_OPEN_TRACE, {cannot("open", trace_name(), error)});
  }

  // Only regular files hold data that the run could destroy: a terminal is
  // both standard input and standard output, and the null device may be
  // both too. When the output that is the trace is standard output itself,
  // the fixed message goes to standard error, so that nothing is written
  // into the trace.
  std::optional<RunOutcome> refuse_same_file() {
    if (!trace_->is_regular_file() || !output().is_regular_file()) return std::nullopt;
    const std::optional<host::FileIdentity> identity = trace_->identity();
    if (!identity || identity != output().identity()) return std::nullopt;
    const std::string trace = trace_is_standard_input() ? "the trace file itself (standard input)"
                                                        : "the trace file " + quoted(command_.trace_path) + " itself";
    RunOutcome refused =
        failure(CANNOT_OPEN_OUTPUT, {diagnostic(output_name() + " is " + trace + "; nothing was written")});
    refused.to_standard_error = !output_is_named();
    return refused;
  }

  // The pass, from the truncation of the output file to its flush.
  RunOutcome rewrite(const SymbolTable& table) {
    if (output_is_named() && !output().truncate()) return cannot_write();
    OutputStream stream(output());
    CalibrationReport report(notes_, trace_label(command_.trace_path), command_.verbose);
    PassOptions options;
    // Standard input is read on one thread, whatever it is.
    options.threads = trace_is_standard_input() ? 1 : pass_threads(host_, *trace_);
    // The threads the pass may start beside the run's own: its workers and
    // its reader.
    ThreadBudget budget(options.threads + 1);
    options.budget = &budget;
    const RewriteOutcome outcome = rewrite_trace(
        std::move(trace_), stream, table, [&report](const SectionCalibration& section) { report.section(section); },
        options);
    if (!outcome.read_failed && !outcome.write_failed && outcome.stopped == PassStop::NONE) {
      report.trace_read(outcome.sections);
    }
    report.finish();
    const bool flushed = stream.flush();
    if (outcome.write_failed || !flushed) return cannot_write();
    if (outcome.stopped != PassStop::NONE) return stopped_short(outcome);
    if (outcome.read_failed) {
      return failure_on_standard_error(CANNOT_READ_TRACE, cannot("read", trace_name(), outcome.read_error));
    }
    // --strict: the output stands, but a script learns that its names are
    // in doubt.
    if (command_.strict && report.names_doubtful()) return {STATUS_STRICT, {}, false, {}};
    return {};
  }

  RunOutcome finish(RunOutcome outcome) {
    if (!output_is_named()) return outcome;
    const int error = host::close_file(output_file_);
    if (error != 0 && outcome.status == 0) {
      return failure_on_standard_error(CANNOT_WRITE_OUTPUT, cannot("write", output_name(), error));
    }
    return outcome;
  }

  // The output is not what it should be, though every write went through:
  // the fixed message of a failed write, and why on standard error.
  RunOutcome stopped_short(const RewriteOutcome& outcome) const {
    const std::string why =
        outcome.stopped == PassStop::OUT_OF_MEMORY ? "memory ran out" : "a thread of the pass failed";
    return failure_on_standard_error(
        CANNOT_WRITE_OUTPUT,
        diagnostic("cannot write " + output_name() + " in full: " + why + " after line " +
                   std::to_string(outcome.lines_written) + " of the trace, and the output ends there"));
  }

  RunOutcome cannot_write() {
    return failure_on_standard_error(CANNOT_WRITE_OUTPUT, cannot("write", output_name(), output().last_error()));
  }

  host::Host& host_;
  const CommandLine& command_;
  Diagnostics& notes_;
  std::unique_ptr<host::File> output_file_;
  std::unique_ptr<host::File> trace_;
};

RunOutcome usage_error(std::string_view reason) {
  return {STATUS_USAGE, {}, false, {diagnostic(reason), std::string(TRY_HELP)}};
}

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
  if (command.trace_path.empty()) return no_trace_file(command);
  // The output file is opened first but truncated only once the trace and
  // the map are ready, so that a failed run loses nothing.
  return Run(host, command, notes).run();
}

}  // namespace tool
