// Runs the built tracesym in a temporary directory of its own.
#pragma once

#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/small_run.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

class TracesymRun : public TempDir {
 public:
  // Runs tracesym with these arguments in the directory, with exactly the
  // environment given.
  ProcessResult run(std::vector<std::string> arguments, std::vector<std::string> environment = {}) const;
  ProcessResult run_request(ProcessRequest request) const;
};

std::filesystem::path examples_directory();

}  // namespace testing_support
