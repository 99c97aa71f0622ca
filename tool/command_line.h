// The command line: tracesym [-o outfile] trcfile
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tool {

struct CommandLine {
  bool show_usage = false;  // there were no arguments at all
  std::string output_path;  // empty: standard output
  std::string trace_path;   // empty: no trace file was named
};

// Scans the arguments that follow the program name. The last argument is the
// trace file; before it, "-o path", "-opath" and "-O path" name the output
// (a later one wins, an empty path argument resets it to standard output),
// and every other argument is ignored.
CommandLine scan_command_line(std::span<const std::string_view> arguments);

}  // namespace tool
