// The command line of korvel-config: options, then at most one operand.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvel_config/request.h"

namespace korvel_config {

// What the command is asked to show.
enum class Form {
  VALUE,    // NAME: the value
  ORIGIN,   // --origin NAME: the value and where it came from
  EXPLAIN,  // --explain NAME: the whole search
  ALL,      // --all NAME: every match
  EXPAND,   // --expand TEXT: the text with its references replaced
  LIST,     // --list: every variable of the built-in table
  FILES,    // --files: the configuration files and what became of them
  CHECK,    // --check: the whole configuration, for what is wrong with it
  HELP,     // --help
  VERSION,  // --version
};

struct Options {
  Form form = Form::VALUE;
  std::vector<std::string> qualifiers;        // the -q words, at most two
  std::string operand;                        // NAME or TEXT
  SourceFilter source = SourceFilter::EVERY;  // --source: the lines of one source only (--all, --list)
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line is sound
};

// Reads the arguments after the program name. --origin, --explain, --all,
// --expand and --source take the next argument (or the text after "=")
// whatever it looks like; -q takes the next one (or the rest of "-qWORD"). "--" ends the
// options, and so does the first argument that is not one: it is the NAME,
// and nothing may follow it. --help and --version answer at once, whatever
// follows them.
ParsedOptions parse_options(std::span<const std::string_view> arguments);

}  // namespace korvel_config
