#include "tests/e2e/tracesym_runner.h"

namespace testing_support {

ProcessResult TracesymRun::run(std::vector<std::string> arguments, std::vector<std::string> environment) const {
  ProcessRequest request;
  request.arguments = std::move(arguments);
  request.environment = std::move(environment);
  return run_request(std::move(request));
}

ProcessResult TracesymRun::run_request(ProcessRequest request) const {
  request.program = TRACESYM_BINARY;
  if (request.directory.empty()) request.directory = path();
  return run_process(request);
}

std::filesystem::path examples_directory() { return TRACESYM_EXAMPLES; }

}  // namespace testing_support
