// Why a run failed, on standard error, while standard output and the exit
// status stay exactly those of the fixed messages; and the conveniences of
// filters: - for the standard streams, --help and --version.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/tracesym_runner.h"

namespace {

using testing_support::CANNOT_WRITE;
using testing_support::NO_OUTPUT;
using testing_support::NO_TRACE;
using testing_support::NO_TRACE_FILE;
using testing_support::ProcessRequest;
using testing_support::ProcessResult;
using testing_support::SMALL_MAP;
using testing_support::TracesymRun;
const std::string& TRACE = testing_support::SMALL_TRACE;
const std::string& REWRITTEN = testing_support::SMALL_TRACE_REWRITTEN;

// The system's reasons differ between hosts: the POSIX texts are checked
// word for word, elsewhere only that a reason follows.
#ifdef _WIN32
constexpr bool EXACT_REASONS = false;
#else
constexpr bool EXACT_REASONS = true;
#endif

// A line of standard error that ends with the system's reason.
struct ExpectedLine {
  std::string text;    // the whole line, or what comes before ": reason"
  std::string reason;  // the POSIX reason; empty when the line has none
};

std::string expected_standard_error(const std::vector<ExpectedLine>& lines, const std::string& actual) {
  std::string expected;
  for (const ExpectedLine& line : lines) {
    if (line.reason.empty()) {
      expected += line.text + "\n";
    } else if (EXACT_REASONS) {
      expected += line.text + ": " + line.reason + "\n";
    } else {
      // The host's own reason, taken from the output, up to the line's end.
      const std::size_t at = actual.find(line.text + ": ", expected.size());
      const std::size_t end = at == std::string::npos ? at : actual.find('\n', at);
      expected += end == std::string::npos ? line.text + ": ?\n" : actual.substr(at, end + 1 - at);
    }
  }
  return expected;
}

struct FailureCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string standard_output;
  std::string message_on_standard_error;  // the fixed message there, if any
  std::vector<ExpectedLine> explanation;
};

class Explanations : public ::testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override {
    dir.write("KORVEL.MAP", SMALL_MAP);
    dir.write("t.trc", TRACE);
    std::filesystem::create_directory(dir.path() / "adir");
  }
  TracesymRun dir;
};

TEST_P(Explanations, EveryFailureSaysWhyOnStandardError) {
  const FailureCase& c = GetParam();
  const ProcessResult result = dir.run(c.arguments);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.standard_output, c.standard_output);
  const std::string explanation =
      result.standard_error.substr(std::min(result.standard_error.size(), c.message_on_standard_error.size()));
  EXPECT_EQ(result.standard_error.substr(0, c.message_on_standard_error.size()), c.message_on_standard_error);
  EXPECT_EQ(explanation, expected_standard_error(c.explanation, explanation));
}

const std::vector<FailureCase> FAILURES = {
    {"NoTraceAfterTheOutputOption",
     {"-o", "trace"},
     4,
     NO_TRACE,
     "",
     {{"tracesym: -o took the last argument, 'trace', as the output file; name the trace file after it", ""}}},
    {"AnEmptyTraceName",
     {"-o", "out", ""},
     4,
     NO_TRACE,
     "",
     {{"tracesym: the last argument, the trace file's name, is empty", ""}}},
    {"AMissingTrace",
     {"missing.trc"},
     8,
     NO_TRACE_FILE,
     "",
     {{"tracesym: cannot open trace file 'missing.trc'", "No such file or directory"}}},
    {"ATraceInAMissingDirectory",
     {"-o", "out", "nodir/t.trc"},
     8,
     NO_TRACE_FILE,
     "",
     {{"tracesym: cannot open trace file 'nodir/t.trc'", "No such file or directory"}}},
    {"ATraceThatIsADirectory",
     {"adir"},
     8,
     NO_TRACE_FILE,
     "",
     {{"tracesym: cannot open trace file 'adir'", "Is a directory"}}},
    {"AnOutputInAMissingDirectory",
     {"-o", "no/such/dir/out", "t.trc"},
     8,
     NO_OUTPUT,
     "",
     {{"tracesym: cannot open output file 'no/such/dir/out'", "No such file or directory"}}},
    {"AnOutputThatIsADirectory",
     {"-oadir", "t.trc"},
     8,
     NO_OUTPUT,
     "",
     {{"tracesym: cannot open output file 'adir'", "Is a directory"}}},
    {"TheOutputIsTheTrace",
     {"-o", "t.trc", "t.trc"},
     8,
     NO_OUTPUT,
     "",
     {{"tracesym: output file 't.trc' is the trace file 't.trc' itself; nothing was written", ""}}},
#ifndef _WIN32
    {"AFullDisk",
     {"-o", "/dev/full", "t.trc"},
     8,
     "",
     CANNOT_WRITE,
     {{"tracesym: cannot write output file '/dev/full'", "No space left on device"}}},
    {"AReadError",
     {"/proc/self/mem"},
     8,
     "",
     testing_support::CANNOT_READ,
     {{"tracesym: cannot read trace file '/proc/self/mem'", "Input/output error"}}},
#endif
};

INSTANTIATE_TEST_SUITE_P(Failures, Explanations, ::testing::ValuesIn(FAILURES),
                         [](const ::testing::TestParamInfo<FailureCase>& failure) { return failure.param.name; });

class Conveniences : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("KORVEL.MAP", SMALL_MAP);
    dir.write("t.trc", TRACE);
  }
  ProcessResult run_with_input(std::vector<std::string> arguments, std::string input) const {
    ProcessRequest request;
    request.arguments = std::move(arguments);
    request.standard_input = std::move(input);
    return dir.run_request(request);
  }
  TracesymRun dir;
};

TEST_F(Conveniences, ADashReadsStandardInputAndWritesStandardOutput) {
  const ProcessResult piped = run_with_input({"-"}, TRACE);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.standard_output, REWRITTEN);
  EXPECT_EQ(piped.standard_error, "");

  const ProcessResult to_file = run_with_input({"-o", "out", "-"}, TRACE);
  EXPECT_EQ(to_file.status, 0);
  EXPECT_EQ(dir.read("out"), REWRITTEN);

  const ProcessResult both = run_with_input({"-o", "-", "-"}, TRACE);
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.standard_output, REWRITTEN);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "-"));
}

TEST_F(Conveniences, AFileNamedDashIsReachedAsDotSlashDash) {
  dir.write("-", TRACE);
  const ProcessResult result = run_with_input({"-o", "./-.out", "./-"}, "not the trace\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.read("-.out"), REWRITTEN);
  EXPECT_EQ(dir.read("-"), TRACE);
}

TEST_F(Conveniences, StandardInputThatIsTheOutputIsRefused) {
  ProcessRequest request;
  request.arguments = {"-o", "t.trc", "-"};
  request.standard_input_file = dir.path() / "t.trc";
  const ProcessResult result = dir.run_request(request);
  EXPECT_EQ(result.status, 8);
  EXPECT_EQ(result.standard_output, NO_OUTPUT);
  EXPECT_EQ(result.standard_error,
            "tracesym: output file 't.trc' is the trace file itself (standard input); nothing was written\n");
  EXPECT_EQ(dir.read("t.trc"), TRACE);
}

TEST_F(Conveniences, HelpAndVersionAnswerOnlyWhenNoSuchFileOpens) {
  const ProcessResult help = dir.run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.standard_output.starts_with("usage:  tracesym [-o outfile] trcfile\n")) << help.standard_output;
  EXPECT_NE(help.standard_output.find("See man tracesym.\n"), std::string::npos);
  EXPECT_EQ(help.standard_error, "");

  const ProcessResult version = dir.run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.standard_output, "tracesym " + std::string(TRACESYM_VERSION) + "\n");

  // A trace file of that name is rewritten like any other; so is a name
  // with other words before it.
  dir.write("--help", TRACE);
  const ProcessResult rewritten = dir.run({"--help"});
  EXPECT_EQ(rewritten.status, 0);
  EXPECT_EQ(rewritten.standard_output, REWRITTEN);
  const ProcessResult not_alone = dir.run({"-x", "--version"});
  EXPECT_EQ(not_alone.status, 8);
  EXPECT_EQ(not_alone.standard_output, NO_TRACE_FILE);
}

}  // namespace
