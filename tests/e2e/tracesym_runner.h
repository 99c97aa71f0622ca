// Runs the built tracesym in a temporary directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/small_run.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

// Standard error with the lines that explain a failure left out: those that
// begin "tracesym: ", which the tests of the explanations check exactly.
std::string without_explanation(const std::string& standard_error);

// Standard error as the fixed messages alone would leave it: exact on a
// successful run, without the explanations on a failed one.
inline std::string messages_on_standard_error(const ProcessResult& result) {
  return result.status == 0 ? result.standard_error : without_explanation(result.standard_error);
}

// The run ended with this status and these fixed messages, and nothing else
// on standard error but the explanation of a failure.
inline void expect_outcome(const ProcessResult& result, int status, const std::string& out,
                           const std::string& err = "") {
  EXPECT_EQ(result.status, status);
  EXPECT_EQ(result.standard_output, out);
  EXPECT_EQ(messages_on_standard_error(result), err);
}

// The warning about a trace without any call-stack section, as standard
// error has it.
inline std::string no_section_warning(const std::string& trace) {
  return "tracesym: " + trace + ": warning: no 'Call Stack Trace' section: is this a trace file?\n";
}

// Whether the files hold the same lines (each up to its LF) once `change`
// is made to every line of the first. The files are read a line at a time:
// a test that held large outputs whole would grow, and every run it starts
// afterwards would count that size in its own peak memory.
bool same_lines(const std::filesystem::path& first, const std::filesystem::path& second,
                const std::function<std::string(std::string)>& change = {});

// A path of the test's directory as an MS-DOS path relative to its work/
// directory, where the runs that look for a home directory are made: so that
// the limits on the home and on configuration files never depend on where
// the temporary directory lies.
std::string dos_path_from_work(const std::filesystem::path& relative);

class TracesymRun : public TempDir {
 public:
  // Runs tracesym with these arguments in the directory, with exactly the
  // environment given.
  ProcessResult run(std::vector<std::string> arguments, std::vector<std::string> environment = {}) const;
  ProcessResult run_request(ProcessRequest request) const;
};

std::filesystem::path examples_directory();

}  // namespace testing_support
