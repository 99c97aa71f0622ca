#include "tool/command/command_line.h"

#include <array>

namespace tool {

namespace {

// The options that take a value: the short letter (either case, value
// attached or in the next argument) and the long name (value after "=" or in
// the next argument).
enum class Valued { MAP, OUTPUT_DIR };
struct ValuedOption {
  Valued option;
  char letter;
  std::string_view long_name;
};
constexpr std::array<ValuedOption, 2> VALUED_OPTIONS{{
    {Valued::MAP, 'm', "--map"},
    {Valued::OUTPUT_DIR, 'd', "--output-dir"},
}};

constexpr std::string_view END_OF_OPTIONS = "--";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_output_option(std::string_view argument) {
  return argument.size() >= 2 && argument[0] == '-' && lower(argument[1]) == 'o';
}

LoneRequest request_of(std::span<const std::string_view> arguments) {
  if (arguments.size() != 1) return LoneRequest::NONE;
  if (arguments[0] == "--help") return LoneRequest::HELP;
  if (arguments[0] == "--version") return LoneRequest::VERSION;
  if (arguments[0] == "--which-map") return LoneRequest::WHICH_MAP;
  return LoneRequest::NONE;
}

// The scan of the arguments before the last one.
class Scan {
 public:
  Scan(std::span<const std::string_view> arguments, CommandLine& command)
      : arguments_(arguments), last_(arguments.size() - 1), command_(command) {}

  // Returns the index of the first argument not taken: the last one, or
  // past it when an option took it as its value.
  std::size_t run() {
    while (i_ < last_) {
      const std::string_view argument = arguments_[i_];
      if (options_ended_ || argument.size() < 2 || argument[0] != '-') {
        // An empty word names nothing (after -o it is the reset form).
        if (!argument.empty()) words_.emplace_back(argument);
        ++i_;
      } else if (argument == END_OF_OPTIONS) {
        options_ended_ = true;
        ++i_;
      } else if (is_output_option(argument)) {
        take_output(argument);
      } else if (!take_valued(argument) && !take_flag(argument)) {
        command_.ignored_options.emplace_back(argument);
        ++i_;
      }
    }
    return i_;
  }

  std::vector<std::string>& words() { return words_; }

 private:
  void take_output(std::string_view argument) {
    if (argument.size() > 2) {
      command_.output_path = argument.substr(2);
      ++i_;
    } else if (!arguments_[i_ + 1].empty()) {
      // The option takes the next argument, even when that is the last one.
      command_.output_path = arguments_[i_ + 1];
      took(argument);
      i_ += 2;
    } else {
      // An empty path argument resets the output; the scan skips it next.
      command_.output_path.clear();
      ++i_;
    }
  }

  bool take_valued(std::string_view argument) {
    for (const ValuedOption& valued : VALUED_OPTIONS) {
      if (argument.size() >= 2 && argument[0] == '-' && lower(argument[1]) == valued.letter) {
        if (argument.size() > 2) return set(valued, argument, argument.substr(2), 1);
        took(argument);
        return set(valued, argument, arguments_[i_ + 1], 2);
      }
      if (argument == valued.long_name) {
        took(argument);
        return set(valued, argument, arguments_[i_ + 1], 2);
      }
      if (argument.starts_with(valued.long_name) && argument[valued.long_name.size()] == '=') {
        return set(valued, argument, argument.substr(valued.long_name.size() + 1), 1);
      }
    }
    return false;
  }

  bool set(const ValuedOption& valued, std::string_view argument, std::string_view value, std::size_t taken) {
    i_ += taken;
    if (value.empty() && !command_.usage_error) {
      command_.usage_error = std::string(argument) + " needs a value";
    }
    if (valued.option == Valued::MAP) command_.map_paths.emplace_back(value);
    if (valued.option == Valued::OUTPUT_DIR) command_.output_dir = std::string(value);
    return true;
  }

  bool take_flag(std::string_view argument) {
    bool* flag = argument == "-v"             ? &command_.verbose
                 : argument == "--which-map"  ? &command_.which_map
                 : argument == "--strict"     ? &command_.strict
                 : argument == "--lf"         ? &command_.lf
                 : argument == "--full-names" ? &command_.full_names
                                              : nullptr;
    if (flag == nullptr) return false;
    *flag = true;
    ++i_;
    return true;
  }

  // Notes the option that a value in the last place would go to.
  void took(std::string_view argument) {
    if (i_ + 1 == last_) command_.took_trace = argument;
  }

  std::span<const std::string_view> arguments_;
  std::size_t last_;
  CommandLine& command_;
  std::size_t i_ = 0;
  bool options_ended_ = false;
  std::vector<std::string> words_;
};

// The refusals of options that do not go together.
std::optional<std::string> conflict_of(const CommandLine& command) {
  if (!command.output_dir) return std::nullopt;
  if (!command.output_path.empty()) return "-o cannot be used with -d: each trace is written to DIR under its name";
  if (command.which_map) return "--which-map cannot be used with -d";
  for (const std::string& trace : command.trace_paths) {
    if (trace == STANDARD_STREAM) return "standard input ('-') cannot be a trace with -d";
  }
  return std::nullopt;
}

}  // namespace

CommandLine scan_command_line(std::span<const std::string_view> arguments) {
  CommandLine command;
  if (arguments.empty()) {
    command.show_usage = true;
    return command;
  }
  Scan scan(arguments, command);
  const std::size_t last = arguments.size() - 1;
  const std::size_t next = scan.run();
  command.output_took_trace = next > last;
  if (!command.output_took_trace) command.took_trace.clear();
  if (command.output_dir) {
    command.trace_paths = std::move(scan.words());
    if (next == last) command.trace_paths.emplace_back(arguments[last]);
  } else {
    command.ignored_words = std::move(scan.words());
    if (next == last) command.trace_path = arguments[last];
  }
  if (!command.usage_error) command.usage_error = conflict_of(command);
  command.request = request_of(arguments);
  return command;
}

}  // namespace tool
