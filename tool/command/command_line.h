// The command line: tracesym [-v] [-o outfile] trcfile
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tool {

// What a lone --help or --version asks for, should no file of that name open.
enum class Request { NONE, HELP, VERSION };

struct CommandLine {
  bool show_usage = false;  // there were no arguments at all
  std::string output_path;  // empty: standard output
  std::string trace_path;   // empty: no trace file was named
  // -v before the trace file: say on standard error what the run found.
  bool verbose = false;
  // The last argument went to an -o just before it, leaving no trace file.
  bool output_took_trace = false;
  Request request = Request::NONE;
  bool strict = false;  // --strict
};

// The names that stand for the standard streams: "-" as the trace file and
// as the output path. A file of that name stays reachable as ./-.
inline constexpr std::string_view STANDARD_STREAM = "-";

// Scans the arguments that follow the program name. The last argument is the
// trace file; before it, "-o path", "-opath" and "-O path" name the output
// (a later one wins, an empty path argument resets it to standard output),
// "-v" asks for information, and every other argument is ignored.
CommandLine scan_command_line(std::span<const std::string_view> arguments);

}  // namespace tool
