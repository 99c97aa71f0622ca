// Why a run failed, on standard error, while standard output and the exit
// status stay exactly those of the fixed messages; and the conveniences of
// filters: - for the standard streams, --help and --version.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/tracesym_runner.h"
#include "tests/support/failing_files.h"

namespace {

using testing_support::dos_path_from_work;

using testing_support::CANNOT_WRITE;
using testing_support::NO_OUTPUT;
using testing_support::NO_TRACE;
using testing_support::NO_TRACE_FILE;
using testing_support::ProcessRequest;
using testing_support::ProcessResult;
using testing_support::SMALL_MAP;
using testing_support::TracesymRun;
// Runs tracesym as a process on small maps and traces and compares its exit status, standard
// output and standard error with expected text. A fixture writes the input files into a
// TracesymRun directory, the test runs the command there, and the expected messages are put
// together from parts. For failures, expected_standard_error turns ExpectedLine entries into text,
// borrowing the reason from the output on hosts where it is not known in advance. Later tests
// cover the places searched for a map, warnings about doubtful section names, --strict and -v, and
// lastly a trace big enough for several threads, whose messages must equal those of one thread.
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

// The entries become text in the order given, so a line that is missing, extra or out of place
// makes the caller's comparison fail. The actual output is consulted only where EXACT_REASONS is
// false; elsewhere the result depends on the entries alone.
std::string expected_standard_error(const std::vector<ExpectedLine>& lines, const std::string& actual) {
  std::string expected;
  for (const ExpectedLine& line : lines) {
    // An entry without a reason holds the whole line, so it is compared word for word on every
    // host.
    if (line.reason.empty()) {
      expected += line.text + "\n";
    } else if (EXACT_REASONS) {
      expected += line.text + ": " + line.reason + "\n";
    } else {
      // The host's own reason, taken from the output, up to the line's end.
      const std::size_t at = actual.find(line.text + ": ", expected.size());
      // The search above starts at expected.size(), which is where the next line begins in the
      // output as long as the earlier ones matched. If it found nothing, end becomes npos too, so
      // the next line needs one test for both a missing text and a missing newline.
      const std::size_t end = at == std::string::npos ? at : actual.find('\n', at);
      // The copy includes the newline, hence end + 1 - at: for "x: why" and its newline found at
      // position 10, end is 16 and 7 characters are taken. Without a match the made-up reason "?"
      // keeps the strings unequal, and the failure shows which line was expected.
      expected += end == std::string::npos ? line.text + ": ?\n" : actual.substr(at, end + 1 - at);
    }
  }
  return expected;
}

// One row of the table of failing runs. The two fixed messages say on which stream the old text is
// expected; the explanation must follow whatever fixed message is on standard error.
struct FailureCase {
  // This becomes part of the test's name, so it must be unique in the table and keep to letters,
  // digits and underscores, as GoogleTest demands.
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string standard_output;
  std::string message_on_standard_error;  // the fixed message there, if any
  std::vector<ExpectedLine> explanation;
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter;
// without it a failing test would be described by the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// GoogleTest builds a new fixture object for each row, so a row that creates an output file does
// not disturb the next one.
class Explanations : public ::testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override {
    dir.write("KORVEL.MAP", SMALL_MAP);
    dir.write("t.trc", TRACE);
    // The rows that name a directory as the trace or as the output need it to exist; otherwise the
    // reason would be a missing file.
    std::filesystem::create_directory(dir.path() / "adir");
  }
  TracesymRun dir;
};

TEST_P(Explanations, EveryFailureSaysWhyOnStandardError) {
  const FailureCase& c = GetParam();
  // The arguments may name special files that this host lacks. The returned text is then not empty
  // and serves as the reason for skipping the row.
  const std::string missing = testing_support::missing_failing_files(c.arguments);
  if (!missing.empty()) GTEST_SKIP() << missing;
  const ProcessResult result = dir.run(c.arguments);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.standard_output, c.standard_output);
  // std::string::substr throws when its start lies past the end. With a fixed message of 30
  // characters and only 10 on standard error, min gives 10, the explanation is empty, and the
  // checks below report the difference instead of an exception ending the test.
  const std::string explanation =
      result.standard_error.substr(std::min(result.standard_error.size(), c.message_on_standard_error.size()));
  EXPECT_EQ(result.standard_error.substr(0, c.message_on_standard_error.size()), c.message_on_standard_error);
  EXPECT_EQ(explanation, expected_standard_error(c.explanation, explanation));
}

// In "-o trace" the option takes the only word, so no trace name is left and the status is 4, as
// for an empty name; a file that cannot be opened, read or written gives 8. The last two rows rest
// on Linux special files: /dev/full opens but refuses writes, and /proc/self/mem opens but cannot
// be read at offset 0. Only in these two is the fixed message on standard error.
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

// The lambda takes the test's name from the row, giving for instance
// Failures/Explanations.EveryFailureSaysWhyOnStandardError/AMissingTrace, so that one case can be
// picked with a filter and stays the same when rows are added.
INSTANTIATE_TEST_SUITE_P(Failures, Explanations, ::testing::ValuesIn(FAILURES),
                         [](const ::testing::TestParamInfo<FailureCase>& failure) { return failure.param.name; });

class Conveniences : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("KORVEL.MAP", SMALL_MAP);
    dir.write("t.trc", TRACE);
  }
  // Both parameters are taken by value and moved into the request, so the caller may pass
  // temporaries. The input text reaches the command on its standard input.
  ProcessResult run_with_input(std::vector<std::string> arguments, std::string input) const {
    ProcessRequest request;
    request.arguments = std::move(arguments);
    request.standard_input = std::move(input);
    return dir.run_request(request);
  }
  TracesymRun dir;
};

// The dash is tried as the trace, as the trace with a named output, and in both places. The middle
// run shows that it has its meaning after -o and a file name as well.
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
  // Standard output could be right and a file named "-" be created as well; this rules that out.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "-"));
}

TEST_F(Conveniences, AFileNamedDashIsReachedAsDotSlashDash) {
  dir.write("-", TRACE);
  // Standard input holds other text on purpose: if "./-" were taken for the standard stream, the
  // output would not be REWRITTEN.
  const ProcessResult result = run_with_input({"-o", "./-.out", "./-"}, "not the trace\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.read("-.out"), REWRITTEN);
  EXPECT_EQ(dir.read("-"), TRACE);
}

TEST_F(Conveniences, StandardInputThatIsTheOutputIsRefused) {
  ProcessRequest request;
  request.arguments = {"-o", "t.trc", "-"};
  // The names "t.trc" and "-" have nothing in common, so the refusal cannot come from comparing
  // them; the command has to notice that its standard input is the same file.
  request.standard_input_file = dir.path() / "t.trc";
  const ProcessResult result = dir.run_request(request);
  EXPECT_EQ(result.status, 8);
  EXPECT_EQ(result.standard_output, NO_OUTPUT);
  EXPECT_EQ(result.standard_error,
            "tracesym: output file 't.trc' is the trace file itself (standard input); nothing was written\n");
  // Opening the output for writing would have emptied the trace, so the refusal has to come before
  // that.
  EXPECT_EQ(dir.read("t.trc"), TRACE);
}

TEST_F(Conveniences, HelpAndVersionAnswerOnlyWhenNoSuchFileOpens) {
  // This run must come before a file named --help is written below, since such a file changes the
  // answer.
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
  // With a word before it, --version is taken as a trace name; no such file exists, hence status 8
  // and the fixed message in place of the version.
  const ProcessResult not_alone = dir.run({"-x", "--version"});
  EXPECT_EQ(not_alone.status, 8);
  EXPECT_EQ(not_alone.standard_output, NO_TRACE_FILE);
}

}  // namespace

namespace {

using testing_support::NO_MAP;

// A directory with a trace in work/ and a home directory in home/: the run
// is made in work/.
class MapExplanations : public ::testing::Test {
 protected:
  // No map is written here, so a test that adds none sees the search fail in the current directory
  // first.
  void SetUp() override { dir.write("work/t.trc", TRACE); }

  ProcessResult run(std::vector<std::string> environment) const {
    ProcessRequest request;
    request.arguments = {"t.trc"};
    request.environment = std::move(environment);
    // Names such as "t.trc" and the paths from dos_path_from_work count from work/, so the run has
    // to start there.
    request.directory = dir.path() / "work";
    return dir.run_request(request);
  }
  std::string home() const { return dos_path_from_work("home"); }
  // The map's path in the home's BIN as this host opens it.
  std::string home_map() const { return EXACT_REASONS ? "../home/BIN/KORVEL.MAP" : home() + "\\BIN\\KORVEL.MAP"; }
  // Fits only runs that end without a usable map: status 8 and NO_MAP on standard output are fixed
  // here, and lines must describe the whole of standard error, in order.
  void expect_explained(const ProcessResult& result, const std::vector<ExpectedLine>& lines) const {
    EXPECT_EQ(result.status, 8);
    EXPECT_EQ(result.standard_output, NO_MAP);
    EXPECT_EQ(result.standard_error, expected_standard_error(lines, result.standard_error));
  }

  TracesymRun dir;
};

// The usual first line of an explanation, as the current directory is searched before the home
// directory.
const ExpectedLine NOT_HERE{"tracesym: cannot open map file 'KORVEL.MAP' in the current directory",
                            "No such file or directory"};

// The last line when the map was found nowhere, with what KORVEL_HOME is now.
ExpectedLine ways_out(const std::string& home_now) {
  // The reason is left empty because the line contains no system text, so it is compared in full
  // on every host.
  return {
      "tracesym: to use a map, put KORVEL.MAP in the current directory, set KORVEL_HOME in the environment to the "
      "directory that holds BIN\\KORVEL.MAP (" +
          home_now + "), or name the map with -m PATH",
      ""};
}

// Neither work/ nor home/ holds a map, so both failed attempts are told in the order they were
// made, followed by the advice.
TEST_F(MapExplanations, EveryPlaceTriedInOrder) {
  expect_explained(run({"KORVEL_HOME=" + home()}),
                   {NOT_HERE,
                    {"tracesym: cannot open map file '" + home_map() + "' in the home directory (KORVEL_HOME is '" +
                         home() + "', from the environment)",
                     "No such file or directory"},
                    ways_out("it is now '" + home() + "', from the environment")});
}

TEST_F(MapExplanations, TheConfigurationErrorByNameAndWhereAValueCameFrom) {
  // The built-in home has no CONFIG.KOR, and a missing file stops the lookup.
  const ProcessResult missing = run({});
  // With an empty environment the home is the built-in one, and expanding it already fails. No
  // second map file is tried, so the line says why the lookup failed, and the advice refers back
  // to it.
  expect_explained(missing, {NOT_HERE,
                             {"tracesym: no map looked for in the home directory: %KORVEL_HOME%\\BIN\\ does not "
                              "expand: CONFIG_FILE_MISSING (9241/1008): 'C:\\KORVEL6\\CONFIG.KOR', listed in "
                              "CONFIG_FILES, was not found; set MISSING_CONFIG_ERROR=FALSE to skip missing files",
                              ""},
                             ways_out("now its lookup fails, as said above")});
  dir.write("conf/SITE.KOR", "; site\r\nKORVEL_HOME = " + home() + "\r\n");
  const std::string site = dos_path_from_work("conf/SITE.KOR");
  const std::string site_on_host = EXACT_REASONS ? "../conf/SITE.KOR" : site;
  expect_explained(run({"CONFIG_FILES=" + site}),
                   {NOT_HERE,
                    {"tracesym: cannot open map file '" + home_map() + "' in the home directory (KORVEL_HOME is '" +
                         home() + "', from " + site_on_host + ":2)",
                     "No such file or directory"},
                    ways_out("it is now '" + home() + "', from " + site_on_host + ":2")});
}

TEST_F(MapExplanations, AHomePathOverTheLimit) {
  const std::string prefix = dos_path_from_work("");
  // The expanded text is the home and the 5 characters of \BIN\, so the home must have 114 - 5 =
  // 109. With a prefix of 3 characters, 106 letters are added: 3 + 106 + 5 = 114, one over the
  // limit.
  const std::string home = prefix + std::string(114 - 5 - prefix.size(), 'h');
  expect_explained(
      run({"KORVEL_HOME=" + home}),
      {NOT_HERE,
       {"tracesym: no map looked for in the home directory: %KORVEL_HOME%\\BIN\\ expands to '" + home +
            "\\BIN\\', 114 characters, over the limit of 113 (KORVEL_HOME is '" + home + "', from the environment)",
        ""},
       ways_out("it is now '" + home + "', from the environment")});
}

TEST_F(MapExplanations, AMapWithoutItsListing) {
  dir.write("work/KORVEL.MAP", "no listing here\r\n");
  // A map that opens but has no listing ends the search: the home directory is not tried, and
  // neither NOT_HERE nor the advice is printed.
  expect_explained(
      run({}),
      {{"tracesym: map file 'KORVEL.MAP' (in the current directory) has no \"Publics by Value\" listing", ""}});
  // The bad map has to go first, or the search would stop at it again and not reach the one in the
  // home directory.
  std::filesystem::remove(dir.path() / "work/KORVEL.MAP");
  dir.write("home/BIN/KORVEL.MAP", "no listing here either\r\n");
  expect_explained(run({"KORVEL_HOME=" + home()}),
                   {NOT_HERE,
                    {"tracesym: map file '" + home_map() + "' (in the home directory; KORVEL_HOME is '" + home() +
                         "', from the environment) has no \"Publics by Value\" listing",
                     ""}});
}

// Unlike a map file without a listing, a directory of that name counts as a map that cannot be
// opened, so the search goes on to the home directory.
TEST_F(MapExplanations, AMapThatIsADirectoryIsPassedOver) {
  std::filesystem::create_directories(dir.path() / "work/KORVEL.MAP");
  const ProcessResult result = run({"KORVEL_HOME=" + home()});
  expect_explained(result, {{"tracesym: cannot open map file 'KORVEL.MAP' in the current directory", "Is a directory"},
                            {"tracesym: cannot open map file '" + home_map() +
                                 "' in the home directory (KORVEL_HOME is '" + home() + "', from the environment)",
                             "No such file or directory"},
                            ways_out("it is now '" + home() + "', from the environment")});
}

// Sections of one frame each: a header line, the line under it, the frame,
// and the end line, so that section k's frame is on line 4k + 3.
std::string sections(const std::vector<std::string>& first_frames) {
  std::string trace;
  for (const std::string& frame : first_frames) trace += "Call Stack Trace\nFrame\n" + frame + "\n\n";
  return trace;
}

class Warnings : public ::testing::Test {
 protected:
  void SetUp() override { dir.write("KORVEL.MAP", SMALL_MAP); }
  // Overwrites w.trc on each call, so a test may run several traces in turn. The trace's name is
  // put after the options, where the command expects it.
  ProcessResult run_on(const std::string& trace, std::vector<std::string> options = {}) const {
    dir.write("w.trc", trace);
    options.push_back("w.trc");
    return dir.run(options);
  }
  TracesymRun dir;
};

const std::string MAP_WITHOUT_ANCHOR =
    "  Address         Publics by Value\r\n\r\n 0001:0010  START\r\n 0001:0040  NEXT\r\n 0009:0000  END\r\n";

TEST_F(Warnings, AMapWithoutTheAnchorIsToldOnce) {
  dir.write("KORVEL.MAP", MAP_WITHOUT_ANCHOR);
  // Base 0: selector 2F is segment 5, selector 9 segment 1.
  const ProcessResult result = run_on(sections({"#0 002F:0130 A", "#0 0009:0050 B"}));
  // No base can be worked out, so the segment is the selector divided by 8: 2F gives 5 and 9 gives
  // 1. Both frames resolve to NEXT at 0040: 0130 - 0040 = f0 and 0050 - 0040 = 10. Two sections
  // are affected, yet the warning comes once, at the first one's line.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.standard_output,
            "Call Stack Trace\r\nFrame\r\n    #0 NEXT+f0 A\r\n\r\nCall Stack Trace\r\nFrame\r\n"
            "    #0 NEXT+10 B\r\n\r\n");
  EXPECT_EQ(result.standard_error,
            "tracesym: w.trc:3: warning: the map has no symbol _sdtcs, so sections cannot be calibrated and the "
            "names written are likely wrong\n");
}

TEST_F(Warnings, AFirstFrameOutsideTheAnchor) {
  // The first frame is taken to lie in _sdtcs's segment, but below it.
  const ProcessResult result = run_on("free text\n" + sections({"#0 002F:0130 A", "#0 000F:002A B"}));
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.standard_output.find("    #0 NEXT+ffea B\r\n"), std::string::npos);
  EXPECT_EQ(result.standard_error,
            "tracesym: w.trc:8: warning: the first frame '#0 000F:002A B' resolves to 'NEXT+ffea', not into "
            "_sdtcs: the names of its section are likely wrong (is the map from another build of the server?)\n");
}

TEST_F(Warnings, ManyDoubtfulSectionsGiveAFewLinesAndTheTotal) {
  const ProcessResult result = run_on(sections(std::vector<std::string>(12, "#0 000F:002A B")));
  EXPECT_EQ(result.status, 0);
  std::string expected;
  for (int line : {3, 7, 11, 15, 19}) {
    expected +=
        "tracesym: w.trc:" + std::to_string(line) +
        ": warning: the first frame '#0 000F:002A B' resolves to 'NEXT+ffea', not into _sdtcs: the names of its "
        "section are likely wrong (is the map from another build of the server?)\n";
  }
  expected += "tracesym: w.trc: warning: 12 sections in all do not begin in _sdtcs; the first 5 are shown above\n";
  EXPECT_EQ(result.standard_error, expected);
}

// --strict changes the status alone: the output and the warnings stay.
TEST_F(Warnings, StrictEndsWithStatusOneAfterAnyWarningAboutTheNames) {
  struct Case {
    const char* label;
    std::string map;
    std::string trace;
    int status;
  };
  // The status is the one expected with --strict; without it the run ends with 0 in all seven
  // cases. A trace with no section, even an empty one, counts as doubtful too.
  const std::vector<Case> cases = {
      {"names to trust", SMALL_MAP, TRACE, 0},
      {"a map without the anchor", MAP_WITHOUT_ANCHOR, TRACE, 1},
      {"a first frame outside the anchor", SMALL_MAP, sections({"#0 000F:002A B"}), 1},
      {"one doubtful section of two", SMALL_MAP, sections({"#0 002F:0130 A", "#0 000F:002A B"}), 1},
      {"no section at all", SMALL_MAP, "free text\n", 1},
      {"an empty file", SMALL_MAP, "", 1},
  };
  for (const Case& c : cases) {
    dir.write("KORVEL.MAP", c.map);
    const ProcessResult plain = run_on(c.trace);
    const ProcessResult strict = run_on(c.trace, {"--strict"});
    EXPECT_EQ(plain.status, 0) << c.label;
    EXPECT_EQ(strict.status, c.status) << c.label;
    EXPECT_EQ(strict.standard_output, plain.standard_output) << c.label;
    EXPECT_EQ(strict.standard_error, plain.standard_error) << c.label;
    // Ties the two together: a run without --strict is silent exactly when the strict run ends
    // with 0.
    EXPECT_EQ(plain.standard_error.empty(), c.status == 0) << c.label;
  }
  // A failure keeps its own status.
  EXPECT_EQ(dir.run({"--strict", "missing.trc"}).status, 8);
  dir.write("e.trc", "");
  // Status 1 is a verdict on the names, not a failed run, so the output file has to be there all
  // the same.
  const ProcessResult to_file = dir.run({"--strict", "-o", "out", "e.trc"});
  EXPECT_EQ(to_file.status, 1);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "out")) << "the output is written";
}

TEST_F(Warnings, ControlBytesOfAFrameAreShownEscaped) {
  // Sent raw, these sequences would act on a terminal: the first clears the screen, the second
  // sets its title. The message must show them as text, and the bell at the end as \x07.
  const ProcessResult result = run_on(sections({"#0\x1b[2J 000F:002A \x1b]0;x\a"}));
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.standard_error.find("the first frame '#0\\x1b[2J 000F:002A \\x1b]0;x\\x07'"), std::string::npos)
      << result.standard_error;
}

TEST_F(Warnings, VerboseTellsTheMapAndEachSectionAndChangesNothingElse) {
  const std::string trace = sections({"#0 002F:0130 A", "#0 000F:002A B"});
  const ProcessResult plain = run_on(trace);
  const ProcessResult verbose = run_on(trace, {"-v"});
  EXPECT_EQ(verbose.status, plain.status);
  EXPECT_EQ(verbose.standard_output, plain.standard_output);
  // Adding the plain run's text at the end works because the only doubtful section is the last
  // one; a warning follows its own section's line. The bases are 002F - 0028 = 0007 and 000F -
  // 0028 = FFE7.
  EXPECT_EQ(verbose.standard_error,
            "tracesym: map file 'KORVEL.MAP' (in the current directory): 4 publics\n"
            "tracesym: w.trc:3: section's first frame '#0 002F:0130 A': selector base 0007, resolves to "
            "'_sdtcs+10'\n"
            "tracesym: w.trc:7: section's first frame '#0 000F:002A B': selector base FFE7, resolves to "
            "'NEXT+ffea'\n" +
                plain.standard_error);

  // -v changes nothing of what the other words do, to a file or on failure.
  const ProcessResult to_file = dir.run({"-v", "-o", "out", "w.trc"});
  EXPECT_EQ(to_file.status, 0);
  EXPECT_EQ(dir.read("out"), plain.standard_output);
  const ProcessResult failed = dir.run({"-v", "missing.trc"});
  EXPECT_EQ(failed.status, 8);
  EXPECT_EQ(failed.standard_output, NO_TRACE_FILE);
}

}  // namespace

namespace {

// A trace large enough to be rewritten in chunks by several threads: free
// text between sections whose first frames alternate between one in _sdtcs
// and one outside it. Standard error must be what one thread gives: every
// line in trace order, with its line number.
TEST(ThreadedWarnings, SectionsAreToldInTraceOrderWithTheirLineNumbers) {
  TracesymRun dir;
  dir.write("KORVEL.MAP", SMALL_MAP);
  // Each section adds 300 filler lines of 100 bytes, so the trace has over 300 * 300 * 100 =
  // 9,000,000 bytes, more than the 8,388,608 checked below. Making either number smaller can bring
  // the run back to a single thread.
  constexpr std::size_t SECTIONS = 300;
  constexpr std::size_t FILLER_LINES = 300;
  const std::string filler(99, 'x');
  std::string trace;
  std::string expected = "tracesym: map file 'KORVEL.MAP' (in the current directory): 4 publics\n";
  std::size_t doubtful = 0;
  for (std::size_t section = 0; section < SECTIONS; ++section) {
    for (std::size_t i = 0; i < FILLER_LINES; ++i) trace += filler + "\n";
    const bool in_anchor = section % 2 == 0;
    const std::string frame = in_anchor ? "#0 002F:0130 A" : "#0 000F:002A B";
    trace += "Call Stack Trace\nFrame\n" + frame + "\n\n";
    const std::string at = "big.trc:" + std::to_string(section * (FILLER_LINES + 4) + FILLER_LINES + 3) + ": ";
    expected += "tracesym: " + at + "section's first frame '" + frame + "': selector base " +
                (in_anchor ? "0007, resolves to '_sdtcs+10'\n" : "FFE7, resolves to 'NEXT+ffea'\n");
    // The counter moves only for sections outside the anchor, as && stops before it otherwise.
    // Sections 1, 3, 5, 7 and 9 thus get a warning line, and 150 are counted in all.
    if (!in_anchor && ++doubtful <= 5) {
      expected += "tracesym: " + at + "warning: the first frame '" + frame +
                  "' resolves to 'NEXT+ffea', not into _sdtcs: the names of its section are likely wrong (is the "
                  "map from another build of the server?)\n";
    }
  }
  expected += "tracesym: big.trc: warning: 150 sections in all do not begin in _sdtcs; the first 5 are shown above\n";
  // Stops the test if the trace has become too small, since the comparison below would then no
  // longer exercise several threads.
  ASSERT_GT(trace.size(), std::size_t{8} << 20);  // past the size from which the pass is threaded
  dir.write("big.trc", trace);

  const ProcessResult one = dir.run({"-v", "-o", "one.out", "big.trc"}, {"TRACESYM_THREADS=1"});
  const ProcessResult four = dir.run({"-v", "-o", "four.out", "big.trc"}, {"TRACESYM_THREADS=4"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(four.status, 0);
  EXPECT_EQ(dir.read("four.out"), dir.read("one.out"));
  // Both runs are held against text built here and not only against each other, so a mistake
  // common to both is seen too.
  EXPECT_EQ(one.standard_error, expected);
  EXPECT_EQ(four.standard_error, expected);
}

}  // namespace
