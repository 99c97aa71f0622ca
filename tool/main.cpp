/*
 * Hands the arguments to the run, prints the message it returns, if there is one, and makes its
 * status the exit status.
 */
#include <cstdio>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "tool/tracesym_run.h"

int main(int argc, char** argv) {
  // With argc 0 there is no program name to skip, and the range is empty.
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const tool::RunOutcome outcome = tool::run_tracesym(arguments, host::native_host());
  if (!outcome.message.empty()) {
    std::FILE* stream = outcome.to_standard_error ? stderr : stdout;
    std::fwrite(outcome.message.data(), 1, outcome.message.size(), stream);
    std::fflush(stream);
  }
  return outcome.status;
}
