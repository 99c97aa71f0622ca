// The command line: tracesym [options] trcfile, or with -d DIR several.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// What a lone --help, --version or --which-map asks for, should no file of
// that name open.
enum class LoneRequest { NONE, HELP, VERSION, WHICH_MAP };

struct CommandLine {
  bool show_usage = false;               // there were no arguments at all
  std::string output_path;               // -o; empty: standard output
  std::string trace_path;                // without -d: the trace; empty: none was named
  std::vector<std::string> trace_paths;  // with -d: every trace, in order
  // An option right before the last argument took it as its value, leaving
  // no trace file; `took_trace` is that option as written.
  bool output_took_trace = false;
  std::string took_trace;
  bool verbose = false;  // -v: say on standard error what the run found
  LoneRequest request = LoneRequest::NONE;

  std::vector<std::string> map_paths;     // -m, in the order given
  std::optional<std::string> output_dir;  // -d
  bool which_map = false;                 // --which-map
  bool strict = false;                    // --strict
  bool lf = false;                        // --lf
  bool full_names = false;                // --full-names

  // What the scan passed over, to be told: words before the trace (without
  // -d) and options it does not know, as written.
  std::vector<std::string> ignored_words;
  std::vector<std::string> ignored_options;
  // Why the command line is refused, when it is.
  std::optional<std::string> usage_error;

  // Whether any option beyond the design's command line is given.
  bool uses_new_options() const { return !map_paths.empty() || output_dir || which_map || strict || lf || full_names; }
};

// The names that stand for the standard streams: "-" as the trace file and
// as the output path. A file of that name stays reachable as ./-.
inline constexpr std::string_view STANDARD_STREAM = "-";

// Scans the arguments that follow the program name, left to right. The last
// argument is the trace file, never an option; before it, "-o path",
// "-opath" and "-O path" name the output (a later one wins, an empty path
// argument resets it to standard output), "-v" asks for information, the
// options beyond the design's take their values, "--" ends the options, and
// everything else is ignored (and listed to be told). With -d every word
// that is not an option or an option's value is a trace, the last included.
CommandLine scan_command_line(std::span<const std::string_view> arguments);

}  // namespace tool
