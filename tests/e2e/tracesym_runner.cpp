/*
 * Starts the built tracesym for the tests and helps them judge what it produced. Both ways to
 * start it end in run_request, which sets the program and supplies the temporary directory when
 * the request names none. The free functions then filter standard error, compare output files and
 * form paths.
 */
#include "tests/e2e/tracesym_runner.h"

#include <algorithm>
#include <fstream>

#include "tests/support/dos_form.h"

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

std::string without_explanation(const std::string& standard_error) {
  std::string kept;
  for (std::size_t start = 0; start < standard_error.size();) {
    // Without a final LF, find() gives npos and the minimum falls back to size - 1, so end becomes
    // the size: 2 for "ab". The loop is not entered for empty text, so size - 1 can't wrap.
    const std::size_t end = std::min(standard_error.find('\n', start), standard_error.size() - 1) + 1;
    const std::string_view line(standard_error.data() + start, end - start);
    if (!line.starts_with("tracesym: ")) kept += line;
    start = end;
  }
  return kept;
}

bool same_lines(const std::filesystem::path& first, const std::filesystem::path& second,
                const std::function<std::string(std::string)>& change) {
  std::ifstream a(first, std::ios::binary);
  std::ifstream b(second, std::ios::binary);
  if (!a || !b) return false;
  std::string line_a;
  std::string line_b;
  for (;;) {
    const bool more_a = static_cast<bool>(std::getline(a, line_a));
    const bool more_b = static_cast<bool>(std::getline(b, line_b));
    if (more_a != more_b) return false;
    // getline also stops on a read error, so both streams must have reached their end to count as
    // equal.
    if (!more_a) return a.eof() && b.eof();
    // line_a may be left moved-from, which is fine because getline clears it before filling it
    // again.
    if ((change ? change(std::move(line_a)) : line_a) != line_b) return false;
  }
}

std::string dos_path_from_work(const std::filesystem::path& relative) {
  return dos_form(std::filesystem::path("..") / relative);
}

std::filesystem::path examples_directory() { return TRACESYM_EXAMPLES; }

}  // namespace testing_support
