// Runs a program as a child process, for the end-to-end tests: its own
// arguments, environment and working directory; standard output and error
// collected as bytes, and the memory that this one child took.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ProcessRequest {
  std::filesystem::path program;
  std::vector<std::string> arguments;          // after the program name
  std::vector<std::string> environment;        // NAME=value strings, the whole environment
  std::filesystem::path directory;             // working directory; empty for the current one
  bool close_standard_output = false;          // start the child with standard output closed
  std::filesystem::path standard_output_file;  // when set, standard output goes to this file
  bool standard_output_appends = false;        // that file is appended to (>>), not truncated (>)
  // When set, standard input is a pipe fed with these bytes while the
  // child's output is read; a child may end without reading them all.
  std::optional<std::string> standard_input;
  std::filesystem::path standard_input_file;  // when set, standard input comes from this file
};

struct ProcessResult {
  int status = -1;  // exit status; -1 when the child did not exit normally
  std::string standard_output;
  std::string standard_error;
  std::size_t peak_memory_bytes = 0;  // the child's own largest resident set
};

ProcessResult run_process(const ProcessRequest& request);

// The host's null device, as a path a child opens.
extern const char* const NULL_DEVICE;

}  // namespace testing_support
