/*
 * Runs the tool from its arguments to a status and message for the caller. The output is opened
 * first, then the trace, then the map is loaded into a table local to the run; the first step that
 * fails ends the run with its own message. Only then does the pass truncate a named output and
 * copy the trace through a stream into it. Without an output path the text goes to standard
 * output, which is neither truncated nor closed here.
 */
#include "tool/tracesym_run.h"

#include <memory>

#include "tool/command_line.h"
#include "tool/map_search.h"
#include "tool/output_stream.h"
#include "tool/symbol_table.h"
#include "tool/trace_rewriter.h"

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

// Usage on request returns 0, a missing trace path 4, and every later failure 8, so only the
// message tells those apart.
constexpr int STATUS_NO_TRACE_FILE = 4;
constexpr int STATUS_FAILED = 8;

RunOutcome failure(std::string_view message) { return {STATUS_FAILED, message, false}; }
RunOutcome failure_on_standard_error(std::string_view message) { return {STATUS_FAILED, message, true}; }

// A file without an identity matches nothing, so two unknown identities do not count as equal.
bool same_file(const host::File& first, const host::File& second) {
  const std::optional<host::FileIdentity> a = first.identity();
  return a && a == second.identity();
}

// The pass, from the truncation of the output file to its close.
RunOutcome rewrite(host::File& output, bool output_is_named, std::unique_ptr<host::File> trace, SymbolTable& table) {
  if (output_is_named && !output.truncate()) return failure_on_standard_error(CANNOT_WRITE_OUTPUT);
  OutputStream stream(output);
  const RewriteOutcome outcome = rewrite_trace(std::move(trace), stream, table);
  const bool flushed = stream.flush();
  // A failed write is reported ahead of a failed read, since it also stops the pass early.
  if (outcome.write_failed || !flushed) return failure_on_standard_error(CANNOT_WRITE_OUTPUT);
  if (outcome.read_failed) return failure_on_standard_error(CANNOT_READ_TRACE);
  return {};
}

}  // namespace

RunOutcome run_tracesym(std::span<const std::string_view> arguments, host::Host& host) {
  const CommandLine command = scan_command_line(arguments);
  if (command.show_usage) return {0, USAGE, false};
  if (command.trace_path.empty()) return {STATUS_NO_TRACE_FILE, NO_TRACE_FILE, false};

  // The output file is opened first but truncated only once the trace and
  // the map are ready, so that a failed run loses nothing.
  std::unique_ptr<host::File> output_file;
  const bool output_is_named = !command.output_path.empty();
  if (output_is_named && host.open_file(output_file, command.output_path, host::Creation::CREATE_IF_MISSING,
                                        host::Access::WRITE_ONLY) != 0) {
    return failure(CANNOT_OPEN_OUTPUT);
  }
  host::File& output = output_is_named ? *output_file : host.standard_output();

  std::unique_ptr<host::File> trace;
  if (host.open_file(trace, command.trace_path, host::Creation::MUST_EXIST, host::Access::READ_ONLY) != 0) {
    return failure(CANNOT_OPEN_TRACE);
  }
  // This has to precede the truncation in rewrite, which would otherwise empty the trace before it
  // is read.
  if (same_file(output, *trace)) return failure(CANNOT_OPEN_OUTPUT);

  SymbolTable table;
  if (!load_map(table, host, MAP_NAME)) return failure(CANNOT_LOAD_MAP);

  RunOutcome outcome = rewrite(output, output_is_named, std::move(trace), table);
  // The close is attempted even after a failed pass, but its error replaces only a status of 0, so
  // an earlier message is kept.
  if (output_is_named && host::close_file(output_file) != 0 && outcome.status == 0) {
    outcome = failure_on_standard_error(CANNOT_WRITE_OUTPUT);
  }
  return outcome;
}

}  // namespace tool
