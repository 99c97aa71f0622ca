/*
 * Connects the process to run_tracesym: arguments and the native host go in, and the outcome's
 * message, explanation and status come out. Notes reach standard error during the run, the message
 * and explanation after it.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "tool/command/tracesym_run.h"
#include "tool/reports/diagnostics.h"

namespace {

void write_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

// Lines go out as they come: standard error is not buffered.
class StandardError final : public tool::Diagnostics {
 public:
  void report(std::string_view line) override { write_line(line); }
};

}  // namespace

int main(int argc, char** argv) {
  // Skips the program name, and gives an empty range when argc is 0. With argc 3 the views cover
  // argv[1] and argv[2].
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  StandardError notes;
  const tool::RunOutcome outcome = tool::run_tracesym(arguments, host::native_host(), notes);
  if (!outcome.message.empty()) {
    std::FILE* stream = outcome.to_standard_error ? stderr : stdout;
    std::fwrite(outcome.message.data(), 1, outcome.message.size(), stream);
    // Flushed before the explanation, so that the message comes first where both streams share a
    // terminal.
    std::fflush(stream);
  }
  for (const std::string& line : outcome.explanation) write_line(line);
  return outcome.status;
}
