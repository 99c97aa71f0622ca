#include "tool/command/command_line.h"

namespace tool {

namespace {

bool is_output_option(std::string_view argument) {
  return argument.size() >= 2 && argument[0] == '-' && (argument[1] == 'o' || argument[1] == 'O');
}

Request request_of(std::span<const std::string_view> arguments) {
  if (arguments.size() != 1) return Request::NONE;
  if (arguments[0] == "--help") return Request::HELP;
  if (arguments[0] == "--version") return Request::VERSION;
  if (arguments[0] == "--which-map") return Request::WHICH_MAP;
  return Request::NONE;
}

// STUB until the full scan lands: -m PATH, -mPATH, -M, --map PATH,
// --map=PATH and --which-map; returns the arguments it took.
std::size_t take_map_option(std::span<const std::string_view> arguments, std::size_t i, CommandLine& command) {
  const std::string_view argument = arguments[i];
  if (argument == "--which-map") {
    command.which_map = true;
    return 1;
  }
  if (argument.starts_with("--map=")) {
    command.map_paths.emplace_back(argument.substr(6));
    return 1;
  }
  const bool short_form = argument.size() >= 2 && argument[0] == '-' && (argument[1] == 'm' || argument[1] == 'M');
  if (!short_form && argument != "--map") return 0;
  if (short_form && argument.size() > 2) {
    command.map_paths.emplace_back(argument.substr(2));
    return 1;
  }
  if (i + 1 < arguments.size()) command.map_paths.emplace_back(arguments[i + 1]);
  return 2;
}

}  // namespace

CommandLine scan_command_line(std::span<const std::string_view> arguments) {
  CommandLine command;
  if (arguments.empty()) {
    command.show_usage = true;
    return command;
  }
  const std::size_t last = arguments.size() - 1;
  std::size_t i = 0;
  while (i < last) {
    const std::string_view argument = arguments[i];
    if (const std::size_t taken = take_map_option(arguments, i, command)) {
      i += taken;
    } else if (!is_output_option(argument)) {
      if (argument == "-v") command.verbose = true;
      ++i;
    } else if (argument.size() > 2) {
      command.output_path = argument.substr(2);
      ++i;
    } else if (!arguments[i + 1].empty()) {
      // The option takes the next argument, even when that is the last one.
      command.output_path = arguments[i + 1];
      i += 2;
    } else {
      // An empty path argument resets the output; the scan skips it next.
      command.output_path.clear();
      ++i;
    }
  }
  if (i == last) command.trace_path = arguments[last];
  command.output_took_trace = i > last;
  command.request = request_of(arguments);
  return command;
}

}  // namespace tool
