// Runs the built tracesym in a temporary directory of its own.
#pragma once

#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

// A small map: START and NEXT in segment 1, _sdtcs in segment 5, END in 9.
extern const char* const SMALL_MAP;

// A trace with one section, and what tracesym makes of it with SMALL_MAP.
inline const std::string SMALL_TRACE = "dump\nCall Stack Trace\nFrame Address\n#0 002F:0130 A\n#1 000F:002A B\n\nend\n";
inline const std::string SMALL_TRACE_REWRITTEN =
    "dump\r\nCall Stack Trace\r\nFrame Address\r\n    #0 _sdtcs+10 A\r\n    #1 START+1a B\r\n\r\nend\r\n";

// The messages, exactly.
inline constexpr const char* USAGE = "usage:  tracesym [-o outfile] trcfile\n";
inline constexpr const char* NO_TRACE = "No trace file specified.\n";
inline constexpr const char* NO_OUTPUT = "Could not open output file.\n";
inline constexpr const char* NO_TRACE_FILE = "Could not open trace file.\n";
inline constexpr const char* NO_MAP = "Could not read map file into memory.\n";
inline constexpr const char* CANNOT_WRITE = "Could not write output file.\n";
inline constexpr const char* CANNOT_READ = "Could not read trace file.\n";

class TracesymRun : public TempDir {
 public:
  // Runs tracesym with these arguments in the directory, with exactly the
  // environment given.
  ProcessResult run(std::vector<std::string> arguments, std::vector<std::string> environment = {}) const;
  ProcessResult run_request(ProcessRequest request) const;
};

std::filesystem::path examples_directory();

}  // namespace testing_support
