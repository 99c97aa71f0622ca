/*
 * Feeds argument lists to tool::scan_command_line and compares the fields of the CommandLine it
 * returns; the tests set up no files or host. Three tables cover the output and trace paths, then
 * the verbose flag and lone requests, then the map, directory and ignored-argument lists. Position
 * decides most results: a last argument that no option takes as its value is the trace, whatever
 * it looks like, and an option that wants a value takes the next argument, even one that starts
 * with a dash. The single tests add what a table row does not show, such as an empty argument list
 * or very long paths.
 */
#include "tool/command/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// An empty output_path stands for standard output. An empty trace_path means that no usable trace
// was left, either because -o took the last argument or because that argument was itself empty.
struct ScanCase {
  // These are views, not copies. The rows use string literals, which live as long as the program,
  // so the stored parameters stay valid until the tests run.
  std::vector<std::string_view> arguments;
  std::string output_path;
  std::string trace_path;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScanCase. Without it a failure would show the raw bytes of the struct instead of the arguments.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.arguments); }

class ScanCommandLine : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanCommandLine, FindsTheOutputAndTheTrace) {
  const ScanCase& c = GetParam();
  const tool::CommandLine command = tool::scan_command_line(c.arguments);
  // Each row has at least one argument, and that is enough to avoid the usage line: {"trace", ""}
  // leaves no trace path and still does not set show_usage.
  EXPECT_FALSE(command.show_usage);
  EXPECT_EQ(command.output_path, c.output_path);
  EXPECT_EQ(command.trace_path, c.trace_path);
}

// A later -o replaces an earlier one: "-o a -o b trace" gives "b", and "-oa -o '' trace" goes back
// to the empty path. The value may be joined or separate, and the letter in either case. With "-o
// trace" the option wins over the trace, so the output is "trace" and the trace path is empty.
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

// This plain test can share the name ScanCommandLine because the table's tests run under the
// prefixed name Forms/ScanCommandLine.
TEST(ScanCommandLine, NoArgumentsAskForTheUsageLine) { EXPECT_TRUE(tool::scan_command_line({}).show_usage); }

TEST(ScanCommandLine, ArgumentsOfAnyLengthAreKeptWhole) {
  // Used both as the value of -o and as the trace, so that a length limit on either path would
  // show. The string must outlive the argument vector, which holds views into it.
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
  // True when -o consumed the last argument. An empty output path is not enough: "-o '' trace"
  // still has its trace, so it expects false.
  bool output_took_trace;
  tool::LoneRequest request;
};

class ScanCommandLineWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(ScanCommandLineWords, ReadsWhatTheOtherWordsAskFor) {
  const WordCase& c = GetParam();
  const tool::CommandLine command = tool::scan_command_line(c.arguments);
  EXPECT_EQ(command.verbose, c.verbose);
  EXPECT_EQ(command.output_took_trace, c.output_took_trace);
  EXPECT_EQ(command.request, c.request);
}

// A word counts as an option only where it is neither a value nor the last argument. In "-v
// --help" the last word is the trace, so verbose is set and the request stays NONE. In "--help
// trace" the word comes first but is not alone, so it asks for nothing.
INSTANTIATE_TEST_SUITE_P(
    Words, ScanCommandLineWords,
    ::testing::Values(WordCase{{"-v", "trace"}, true, false, tool::LoneRequest::NONE},
                      WordCase{{"-o", "out", "-v", "trace"}, true, false, tool::LoneRequest::NONE},
                      WordCase{{"-v"}, false, false, tool::LoneRequest::NONE},                 // the trace file's name
                      WordCase{{"-o", "-v", "trace"}, false, false, tool::LoneRequest::NONE},  // the output's name
                      WordCase{{"-V", "trace"}, false, false, tool::LoneRequest::NONE},
                      WordCase{{"-o", "trace"}, false, true, tool::LoneRequest::NONE},
                      WordCase{{"-o", "", "trace"}, false, false, tool::LoneRequest::NONE},
                      WordCase{{"--help"}, false, false, tool::LoneRequest::HELP},
                      WordCase{{"--version"}, false, false, tool::LoneRequest::VERSION},
                      WordCase{{"-v", "--help"}, true, false, tool::LoneRequest::NONE},  // not the only argument
                      WordCase{{"--help", "trace"}, false, false, tool::LoneRequest::NONE}));

}  // namespace

namespace {

// The options beyond the design's command line, and what the scan tells.
struct NewOptionCase {
  // The instantiation below passes no name generator, so this text appears as the printed
  // parameter of a numbered test, not in its name.
  const char* label;
  std::vector<std::string_view> arguments;
  std::vector<std::string> map_paths;
  // Absent and empty differ: "--output-dir=" yields an empty string together with a usage error,
  // while no option at all yields nullopt.
  std::optional<std::string> output_dir;
  std::vector<std::string> trace_paths;  // with -d; otherwise the trace alone
  std::vector<std::string> ignored_words;
  std::vector<std::string> ignored_options;
  // An error does not blank the other fields. The row "-m '' t" still expects the empty map path
  // and the trace "t" beside its message.
  std::optional<std::string> usage_error;

  friend void PrintTo(const NewOptionCase& c, std::ostream* out) { *out << c.label; }
};

class ScanNewOptions : public ::testing::TestWithParam<NewOptionCase> {};

TEST_P(ScanNewOptions, TakesValuesAndTellsWhatItPassedOver) {
  const NewOptionCase& c = GetParam();
  const tool::CommandLine command = tool::scan_command_line(c.arguments);
  EXPECT_EQ(command.map_paths, c.map_paths);
  EXPECT_EQ(command.output_dir, c.output_dir);
  // Without -d there is a single trace, wrapped here in a list so that one column serves both
  // forms. A row whose trace was taken as a value, such as "-m t", therefore expects a list of one
  // empty string, not an empty list.
  if (command.output_dir) {
    EXPECT_EQ(command.trace_paths, c.trace_paths);
  } else {
    EXPECT_EQ(std::vector<std::string>{command.trace_path}, c.trace_paths);
  }
  EXPECT_EQ(command.ignored_words, c.ignored_words);
  EXPECT_EQ(command.ignored_options, c.ignored_options);
  EXPECT_EQ(command.usage_error, c.usage_error);
}

using Paths = std::vector<std::string>;

// The same word can change its role with -d. In "a - b t" without it, the first three are ignored
// words and "t" is the trace; with it, plain words become traces and "-" is an error. In "-m -o
// out t" the map path is "-o", which leaves "out" as an ignored word. After "--" even "-v" is a
// trace.
INSTANTIATE_TEST_SUITE_P(
    Forms, ScanNewOptions,
    ::testing::Values(
        NewOptionCase{"map_forms",
                      {"-m", "a.map", "-mb.map", "-M", "c", "--map", "d", "--map=e", "t"},
                      {"a.map", "b.map", "c", "d", "e"},
                      {},
                      {"t"},
                      {},
                      {},
                      {}},
        NewOptionCase{
            "a_map_option_takes_whatever_follows", {"-m", "-o", "out", "t"}, {"-o"}, {}, {"t"}, {"out"}, {}, {}},
        NewOptionCase{"a_map_option_takes_the_last_argument", {"-m", "t"}, {"t"}, {}, {""}, {}, {}, {}},
        NewOptionCase{"a_lone_option_is_the_trace", {"-d"}, {}, {}, {"-d"}, {}, {}, {}},
        NewOptionCase{"output_dir_forms", {"-dout", "a", "b"}, {}, "out", {"a", "b"}, {}, {}, {}},
        NewOptionCase{"output_dir_anywhere", {"a", "--output-dir", "out", "b"}, {}, "out", {"a", "b"}, {}, {}, {}},
        NewOptionCase{
            "output_dir_long_form", {"a", "--output-dir=out", "-D", "o2", "b"}, {}, "o2", {"a", "b"}, {}, {}, {}},
        NewOptionCase{"the_end_of_options", {"-d", "out", "--", "-v", "b"}, {}, "out", {"-v", "b"}, {}, {}, {}},
        NewOptionCase{
            "words_are_ignored_without_output_dir", {"a", "-", "b", "t"}, {}, {}, {"t"}, {"a", "-", "b"}, {}, {}},
        NewOptionCase{"unknown_options_are_ignored",
                      {"--output=res.txt", "--verbose", "-x", "--mapx", "t"},
                      {},
                      {},
                      {"t"},
                      {},
                      {"--output=res.txt", "--verbose", "-x", "--mapx"},
                      {}},
        NewOptionCase{"an_empty_value", {"-m", "", "t"}, {""}, {}, {"t"}, {}, {}, "-m needs a value"},
        NewOptionCase{
            "an_empty_long_value", {"--output-dir=", "t"}, {}, "", {"t"}, {}, {}, "--output-dir= needs a value"},
        NewOptionCase{"output_with_output_dir",
                      {"-o", "x", "-d", "out", "t"},
                      {},
                      "out",
                      {"t"},
                      {},
                      {},
                      "-o cannot be used with -d: each trace is written to DIR under its name"},
        NewOptionCase{"standard_input_with_output_dir",
                      {"-d", "out", "-", "t"},
                      {},
                      "out",
                      {"-", "t"},
                      {},
                      {},
                      "standard input ('-') cannot be a trace with -d"},
        NewOptionCase{"which_map_with_output_dir",
                      {"--which-map", "-d", "out", "t"},
                      {},
                      "out",
                      {"t"},
                      {},
                      {},
                      "--which-map cannot be used with -d"}));

TEST(ScanNewOptions, FlagsAndTheLoneWhichMap) {
  const std::vector<std::string_view> flags{"--strict", "--lf", "--full-names", "--which-map", "t"};
  const tool::CommandLine command = tool::scan_command_line(flags);
  EXPECT_TRUE(command.strict && command.lf && command.full_names && command.which_map);
  EXPECT_TRUE(command.uses_new_options());
  // -v and -o belong to the older command line, so using them does not count as using a new
  // option.
  EXPECT_FALSE(tool::scan_command_line(std::vector<std::string_view>{"-v", "-o", "x", "t"}).uses_new_options());
  // A lone --which-map is reported both as a request and as the trace path, which leaves the
  // caller free to treat it as a file name. The which_map flag stays false because it is set only
  // when the word stands before other arguments.
  const tool::CommandLine lone = tool::scan_command_line(std::vector<std::string_view>{"--which-map"});
  EXPECT_EQ(lone.request, tool::LoneRequest::WHICH_MAP);
  EXPECT_EQ(lone.trace_path, "--which-map");
  EXPECT_FALSE(lone.which_map);
}

}  // namespace
