#include "tests/e2e/tracesym_runner.h"

namespace testing_support {

const char* const SMALL_MAP =
    " Start  Stop   Length Name  Class\r\n"
    " 00000H 0FFFFH 10000H _TEXT CODE\r\n"
    "\r\n"
    "  Address         Publics by Value\r\n"
    "\r\n"
    " 0001:0010  START\r\n"
    " 0001:0040  NEXT\r\n"
    " 0005:0120  _sdtcs\r\n"
    " 0009:0000  END\r\n"
    "\r\n"
    "Program entry point at 0001:0010\r\n";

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
