#include "tool/command/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

struct ScanCase {
  std::vector<std::string_view> arguments;
  std::string output_path;
  std::string trace_path;
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.arguments); }

class ScanCommandLine : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanCommandLine, FindsTheOutputAndTheTrace) {
  const ScanCase& c = GetParam();
  const tool::CommandLine command = tool::scan_command_line(c.arguments);
  EXPECT_FALSE(command.show_usage);
  EXPECT_EQ(command.output_path, c.output_path);
  EXPECT_EQ(command.trace_path, c.trace_path);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ScanCommandLine,
    ::testing::Values(ScanCase{{"trace"}, "", "trace"}, ScanCase{{"-o"}, "", "-o"},  // a single argument is the trace
                      ScanCase{{"-oname"}, "", "-oname"}, ScanCase{{"-o", "out", "trace"}, "out", "trace"},
                      ScanCase{{"-oout", "trace"}, "out", "trace"}, ScanCase{{"-O", "out", "trace"}, "out", "trace"},
                      ScanCase{{"-o", "", "trace"}, "", "trace"},  // an empty path resets to standard output
                      ScanCase{{"-o", "a", "-o", "b", "trace"}, "b", "trace"},
                      ScanCase{{"-oa", "-o", "", "trace"}, "", "trace"}, ScanCase{{"-x", "trace"}, "", "trace"},
                      ScanCase{{"-", "trace"}, "", "trace"}, ScanCase{{"alpha", "beta", "trace"}, "", "trace"},
                      ScanCase{{"-o", "trace"}, "trace", ""},  // the option takes the last argument
                      ScanCase{{"trace", ""}, "", ""},         // an empty last argument
                      ScanCase{{"-o", "out", "-trace"}, "out", "-trace"}));

TEST(ScanCommandLine, NoArgumentsAskForTheUsageLine) { EXPECT_TRUE(tool::scan_command_line({}).show_usage); }

TEST(ScanCommandLine, ArgumentsOfAnyLengthAreKeptWhole) {
  const std::string long_path(5000, 'p');
  const std::vector<std::string_view> arguments{"-o", long_path, long_path};
  const tool::CommandLine command = tool::scan_command_line(arguments);
  EXPECT_EQ(command.output_path, long_path);
  EXPECT_EQ(command.trace_path, long_path);
}

}  // namespace

namespace {

struct WordCase {
  std::vector<std::string_view> arguments;
  bool verbose;
  bool output_took_trace;
  tool::Request request;
};

class ScanCommandLineWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(ScanCommandLineWords, ReadsWhatTheOtherWordsAskFor) {
  const WordCase& c = GetParam();
  const tool::CommandLine command = tool::scan_command_line(c.arguments);
  EXPECT_EQ(command.verbose, c.verbose);
  EXPECT_EQ(command.output_took_trace, c.output_took_trace);
  EXPECT_EQ(command.request, c.request);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ScanCommandLineWords,
    ::testing::Values(WordCase{{"-v", "trace"}, true, false, tool::Request::NONE},
                      WordCase{{"-o", "out", "-v", "trace"}, true, false, tool::Request::NONE},
                      WordCase{{"-v"}, false, false, tool::Request::NONE},                 // the trace file's name
                      WordCase{{"-o", "-v", "trace"}, false, false, tool::Request::NONE},  // the output's name
                      WordCase{{"-V", "trace"}, false, false, tool::Request::NONE},
                      WordCase{{"-o", "trace"}, false, true, tool::Request::NONE},
                      WordCase{{"-o", "", "trace"}, false, false, tool::Request::NONE},
                      WordCase{{"--help"}, false, false, tool::Request::HELP},
                      WordCase{{"--version"}, false, false, tool::Request::VERSION},
                      WordCase{{"-v", "--help"}, true, false, tool::Request::NONE},  // not the only argument
                      WordCase{{"--help", "trace"}, false, false, tool::Request::NONE}));

}  // namespace
