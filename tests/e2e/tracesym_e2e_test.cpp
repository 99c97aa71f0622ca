// tracesym as a user runs it: exact output bytes, message and exit status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/tracesym_runner.h"
#include "tests/support/failing_files.h"

namespace {

using testing_support::CANNOT_WRITE;
using testing_support::expect_outcome;
using testing_support::FULL_DEVICE;
using testing_support::NO_MAP;
using testing_support::NO_OUTPUT;
using testing_support::NO_TRACE;
using testing_support::NO_TRACE_FILE;
using testing_support::ProcessRequest;
using testing_support::ProcessResult;
using testing_support::read_file;
using testing_support::SMALL_MAP;
using testing_support::TracesymRun;
using testing_support::USAGE;
// TRACE is the input and REWRITTEN the exact output expected for it when SMALL_MAP is the map, so
// the three must change together.
const std::string& TRACE = testing_support::SMALL_TRACE;
const std::string& REWRITTEN = testing_support::SMALL_TRACE_REWRITTEN;

// GoogleTest builds a new fixture for each test, so every test starts with SMALL_MAP and TRACE in
// place and may delete, rename or overwrite them without affecting the next one.
class Tracesym : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("KORVEL.MAP", SMALL_MAP);
    dir.write("t.trc", TRACE);
  }
  // Tells an output that was not created at all from one that was created empty, which dir.read is
  // used to check.
  bool exists(const char* name) const { return std::filesystem::exists(dir.path() / name); }

  TracesymRun dir;
};

TEST_F(Tracesym, RewritesTheBundledExample) {
  // A second directory is needed because the fixture's own already holds SMALL_MAP as KORVEL.MAP,
  // and copy_file throws when its target exists.
  TracesymRun run;
  for (const char* name : {"KORVEL.MAP", "KORVEL.TRC"}) {
    std::filesystem::copy_file(testing_support::examples_directory() / name, run.path() / name);
  }
  const ProcessResult result = run.run({"KORVEL.TRC"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.standard_output, read_file(testing_support::examples_directory() / "KORVEL.OUT"));
  // A few frames worked out by hand: section one calibrates base 7, section
  // two base 27; the listing's Abs line at 0000:0000 gives no entry.
  for (const char* frame :
       {"    #0 _sdtcs+14 1F9A\r\n", "    #1 _db_update_r+a 1FB4\r\n", "    #4 _kv_main+4e 1FF0\r\n",
        "    #2 _io_write_bl+50e 2E46\r\n", "    #4 0009:0010 2E7C\r\n", "    #5 0000:0010 0000\r\n"}) {
    // These frames are searched for separately from the comparison with KORVEL.OUT, so they would
    // still catch a wrong KORVEL.OUT that agreed with a wrong run.
    EXPECT_NE(result.standard_output.find(frame), std::string::npos) << frame;
  }
}

// A line of the CR LF form as the LF form writes it.
std::string without_cr(std::string line) {
  // The emptiness test must come first, since back() on an empty string is undefined. At most one
  // CR goes: a line ending in two keeps the first.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// A line with full names as the names cut to 12 characters write it: in the
// example the names of more than 12 characters are these.
std::string with_cut_names(std::string line) {
  // The + belongs to each pattern so that a name matches only where it ends: "_db_update_record+a"
  // becomes "_db_update_r+a", whose name part is exactly 12 characters. A long name added to the
  // example needs a pair here, or the comparison with the cut form fails.
  for (const auto& [whole, twelve] :
       std::vector<std::pair<std::string, std::string>>{{"_db_update_record+", "_db_update_r+"},
                                                        {"_sched_dispatch+", "_sched_dispa+"},
                                                        {"_kv_format_message+", "_kv_format_m+"},
                                                        {"_io_write_block+", "_io_write_bl+"}}) {
    const std::size_t at = line.find(whole);
    if (at != std::string::npos) line.replace(at, whole.size(), twelve);
  }
  return line;
}

// --lf changes only the line breaks, --full-names only the names longer
// than 12 characters; on a trace large enough for the threaded pass too.
TEST_F(Tracesym, TheFormsForTheHostsToolsOfTheBundledExample) {
  TracesymRun run;
  std::filesystem::copy_file(testing_support::examples_directory() / "KORVEL.MAP", run.path() / "KORVEL.MAP");
  const std::string example = read_file(testing_support::examples_directory() / "KORVEL.TRC");
  // The first pass uses the example once, the second enough copies to exceed 8 MiB. The division
  // rounds down, so the + 1 is what carries the size over the mark: an example of 3000 bytes would
  // give 2796 + 1 copies, 8391000 bytes against 8388608.
  for (const std::size_t copies : {std::size_t{1}, (std::size_t{8} << 20) / example.size() + 1}) {
    {
      // The inner block closes the stream, and so flushes it, before the runs read the file.
      // Opening it again on the second pass truncates what the first pass wrote.
      std::ofstream trace(run.path() / "t.trc", std::ios::binary);
      for (std::size_t i = 0; i < copies; ++i) trace << example;
    }
    // The thread counts are mixed so that each comparison below sets a one-thread run against a
    // three-thread run. A difference caused by threading would then show up as a differing line.
    const ProcessResult plain = run.run({"-o", "plain.out", "t.trc"}, {"TRACESYM_THREADS=1"});
    const ProcessResult lf = run.run({"--lf", "-o", "lf.out", "t.trc"}, {"TRACESYM_THREADS=3"});
    const ProcessResult full = run.run({"--full-names", "-o", "full.out", "t.trc"}, {"TRACESYM_THREADS=3"});
    const ProcessResult both = run.run({"--full-names", "--lf", "-o", "both.out", "t.trc"}, {"TRACESYM_THREADS=1"});
    for (const ProcessResult* result : {&plain, &lf, &full, &both}) expect_outcome(*result, 0, "");
    EXPECT_TRUE(testing_support::same_lines(run.path() / "plain.out", run.path() / "lf.out", without_cr));
    EXPECT_TRUE(testing_support::same_lines(run.path() / "full.out", run.path() / "both.out", without_cr));
    // same_lines changes the lines of its first file, so the full names must come first: a long
    // name can be cut to 12 characters, but a cut one can't be restored.
    EXPECT_TRUE(testing_support::same_lines(run.path() / "full.out", run.path() / "plain.out", with_cut_names));
  }
  // By now t.trc holds more than 8 MiB, so the last run takes a single copy of the example, whose
  // output is captured as a string and searched.
  std::filesystem::copy_file(testing_support::examples_directory() / "KORVEL.TRC", run.path() / "KORVEL.TRC");
  const ProcessResult example_run = run.run({"--lf", "--full-names", "KORVEL.TRC"});
  for (const char* name :
       {"_db_update_record+a 1FB4", "_sched_dispatch+2", "_kv_format_message+14", "_io_write_block+50e"}) {
    EXPECT_NE(example_run.standard_output.find(name), std::string::npos) << name;
  }
  EXPECT_EQ(example_run.standard_output.find('\r'), std::string::npos);
}

TEST_F(Tracesym, WithoutArgumentsPrintsTheUsageLine) { expect_outcome(dir.run({}), 0, USAGE); }

TEST_F(Tracesym, OutputOptionForms) {
  // The value may be separate or attached, the letter may be upper case, and of two -o options the
  // last one wins.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"-o", "out", "t.trc"},
                                                    {"-oout", "t.trc"},
                                                    {"-O", "out", "t.trc"},
                                                    {"-o", "first", "-o", "out", "t.trc"}}) {
    // Removing the file first makes sure that the content read below comes from this pass and not
    // from the one before. On the first pass there is nothing to remove, which is not an error.
    std::filesystem::remove(dir.path() / "out");
    expect_outcome(dir.run(arguments), 0, "");
    EXPECT_EQ(dir.read("out"), REWRITTEN);
  }
  // What the scan ignores still counts for nothing, and is told.
  expect_outcome(dir.run({"word", "-x", "-", "-oout", "t.trc"}), 0, "",
                 "tracesym: ignored 'word', '-': only the last argument is the trace file (-d DIR rewrites several)\n"
                 "tracesym: ignored option '-x' (see tracesym --help)\n");
  EXPECT_EQ(dir.read("out"), REWRITTEN);
}

TEST_F(Tracesym, AnEmptyPathSendsTheOutputToStandardOutput) {
  expect_outcome(dir.run({"-o", "", "t.trc"}), 0, REWRITTEN);
  // The later empty path cancels the earlier -oout, so the named file must not even be created.
  expect_outcome(dir.run({"-oout", "-o", "", "t.trc"}), 0, REWRITTEN);
  EXPECT_FALSE(exists("out"));
}

TEST_F(Tracesym, NoTraceFile) {
  // The option takes t.trc as its value, which leaves no argument to be the trace. That is status
  // 4, unlike the 8 of a trace that is named but can't be opened.
  expect_outcome(dir.run({"-o", "t.trc"}), 4, NO_TRACE);
  expect_outcome(dir.run({"-o", "out", ""}), 4, NO_TRACE);
  // The missing trace argument has to be noticed before the output is opened, or an empty file
  // would be left here.
  EXPECT_FALSE(exists("out"));
}

// Together these results fix an order: the output is opened before the trace, so a new one exists
// and is empty, but it is truncated only after the trace has opened, so an old one keeps its
// content.
TEST_F(Tracesym, AMissingTraceLeavesANewOutputEmptyAndAnOldOneIntact) {
  expect_outcome(dir.run({"-o", "new", "missing"}), 8, NO_TRACE_FILE);
  EXPECT_EQ(dir.read("new"), "");
  dir.write("old", "precious");
  expect_outcome(dir.run({"-o", "old", "missing"}), 8, NO_TRACE_FILE);
  EXPECT_EQ(dir.read("old"), "precious");
  expect_outcome(dir.run({"-o"}), 8, NO_TRACE_FILE);  // a single argument is the trace path
}

// The map is subject to the same order as the trace: the output is already open when the search
// for the map fails, but not yet truncated.
TEST_F(Tracesym, AMissingMapLeavesTheOutputAsItWas) {
  std::filesystem::remove(dir.path() / "KORVEL.MAP");
  dir.write("old", "precious");
  expect_outcome(dir.run({"-o", "old", "t.trc"}), 8, NO_MAP);
  EXPECT_EQ(dir.read("old"), "precious");
  expect_outcome(dir.run({"-o", "new", "t.trc"}), 8, NO_MAP);
  EXPECT_EQ(dir.read("new"), "");
}

TEST_F(Tracesym, MapsThatDoNotLoad) {
  std::filesystem::remove(dir.path() / "KORVEL.MAP");
  // A directory under the map's name is found but can't be read as a map. It has to be removed
  // again before a file of that name can be written, and remove() does that because it is empty.
  std::filesystem::create_directory(dir.path() / "KORVEL.MAP");
  expect_outcome(dir.run({"t.trc"}), 8, NO_MAP);
  std::filesystem::remove(dir.path() / "KORVEL.MAP");
  dir.write("KORVEL.MAP", "a map without its listing\r\n");
  expect_outcome(dir.run({"t.trc"}), 8, NO_MAP);
}

TEST_F(Tracesym, TheMapNameMatchesRegardlessOfCase) {
  // After the rename no file has the upper-case name, so the run succeeds only if the lookup
  // ignores letter case.
  std::filesystem::rename(dir.path() / "KORVEL.MAP", dir.path() / "korvel.map");
  expect_outcome(dir.run({"t.trc"}), 0, REWRITTEN);
}

TEST_F(Tracesym, TraceFilesThatDoNotOpen) {
  std::filesystem::create_directory(dir.path() / "adir");
  // A directory gives the same message and status as a trace that doesn't exist.
  expect_outcome(dir.run({"adir"}), 8, NO_TRACE_FILE);
}

TEST_F(Tracesym, AnOutputThatCannotBeCreated) {
  // The trace is missing too, yet the output is what gets reported, because it is opened first.
  expect_outcome(dir.run({"-o", "no/such/dir/out", "missing"}), 8, NO_OUTPUT);
  std::filesystem::create_directory(dir.path() / "adir");
  expect_outcome(dir.run({"-o", "adir", "t.trc"}), 8, NO_OUTPUT);
}

TEST_F(Tracesym, OutputAndTraceTheSameFileIsRefusedBeforeAnythingIsLost) {
  expect_outcome(dir.run({"-o", "t.trc", "t.trc"}), 8, NO_OUTPUT);
  // The two names differ but lead to one file, so comparing paths would not be enough to notice
  // the clash.
  std::filesystem::create_hard_link(dir.path() / "t.trc", dir.path() / "link.trc");
  expect_outcome(dir.run({"-o", "link.trc", "t.trc"}), 8, NO_OUTPUT);
  // Checked after both refusals: a truncation in either run would have emptied the trace, through
  // its own name or through the link.
  EXPECT_EQ(dir.read("t.trc"), TRACE);

  ProcessRequest truncating;
  truncating.arguments = {"t.trc"};
  truncating.standard_output_file = dir.path() / "link.trc";  // truncated by the redirection, as a shell does
  // Only the status is checked, because the redirection has emptied the trace before the program
  // starts and there is no content left to protect.
  EXPECT_EQ(dir.run_request(truncating).status, 8);

  // With >> or 1<> the trace is still whole: the fixed message goes to
  // standard error, not into it.
  dir.write("t.trc", TRACE);
  ProcessRequest appending;
  appending.arguments = {"t.trc"};
  appending.standard_output_file = dir.path() / "t.trc";
  appending.standard_output_appends = true;
  const ProcessResult appended = dir.run_request(appending);
  EXPECT_EQ(appended.status, 8);
  // The run failed, so the "tracesym: " lines are left out and the fixed message alone must
  // remain.
  EXPECT_EQ(testing_support::messages_on_standard_error(appended), NO_OUTPUT);
  EXPECT_EQ(dir.read("t.trc"), TRACE);
}

// Input and output are the same device here, which must not count as overwriting the trace. The
// empty input is a successful run with an empty output, so the warning is compared exactly, with
// its "tracesym: " prefix.
TEST_F(Tracesym, TheNullDeviceIsNotTheTraceItself) {
  ProcessRequest request;
  request.arguments = {"-o", testing_support::NULL_DEVICE, "-"};
  request.standard_input_file = testing_support::NULL_DEVICE;
  expect_outcome(dir.run_request(request), 0, "", testing_support::no_section_warning("standard input"));
}

TEST_F(Tracesym, AFullDiskIsReported) {
  const std::string missing = testing_support::missing_failing_files({FULL_DEVICE});
  // GTEST_SKIP returns from the test, so the run below is not started on a system without the
  // device.
  if (!missing.empty()) GTEST_SKIP() << missing;
  expect_outcome(dir.run({"-o", FULL_DEVICE, "t.trc"}), 8, "", CANNOT_WRITE);
}

// With standard output closed, the message can only be seen on standard error, so the checks are
// made one by one without comparing the captured output.
TEST_F(Tracesym, AClosedStandardOutputIsReported) {
  ProcessRequest closed;
  closed.arguments = {"t.trc"};
  closed.close_standard_output = true;
  const ProcessResult result = dir.run_request(closed);
  EXPECT_EQ(result.status, 8);
  EXPECT_EQ(testing_support::messages_on_standard_error(result), CANNOT_WRITE);
}

TEST_F(Tracesym, ALargeTraceThroughTheStandardStreams) {
  // Megabytes each way, more than any pipe holds: the run reads its input
  // while its output is being read.
  std::string trace;
  std::string rewritten;
  // The expected text is built by the same repetition, which holds because each copy of TRACE must
  // be rewritten as it would be alone, whatever came before it.
  for (int i = 0; i < 30000; ++i) {
    trace += TRACE;
    rewritten += REWRITTEN;
  }
  ProcessRequest piped;
  piped.arguments = {"-"};
  piped.standard_input = trace;
  const ProcessResult result = dir.run_request(piped);
  EXPECT_EQ(result.status, 0);
  // A plain comparison with the size as its message keeps a failure from printing megabytes of
  // text, as EXPECT_EQ would.
  EXPECT_TRUE(result.standard_output == rewritten) << result.standard_output.size() << " bytes";
}

TEST_F(Tracesym, StandardInputLeftUnreadIsNoConcern) {
  ProcessRequest request;
  request.arguments = {"-o", "out", "t.trc"};
  // The trace is named, so these 4 MiB are not needed. An end of the run with input still waiting
  // must not turn into an error.
  request.standard_input = std::string(4 * 1024 * 1024, 'x');
  expect_outcome(dir.run_request(request), 0, "");
  EXPECT_EQ(dir.read("out"), REWRITTEN);
}

TEST_F(Tracesym, ArgumentsOfAnyLength) {
  // The path has 302 characters, 306 with ".out", while each component stays well below the 255
  // bytes that common file systems allow for one name.
  const std::string component(100, 'n');
  const std::string long_name = component + "/" + component + "/" + component;
  dir.write(long_name, TRACE);
  expect_outcome(dir.run({"-o", long_name + ".out", long_name}), 0, "");
  EXPECT_EQ(dir.read(long_name + ".out"), REWRITTEN);
}

TEST_F(Tracesym, AnExistingLongerOutputIsReplacedWhole) {
  // The old content is longer than the new, so an output that was overwritten but not truncated
  // would end in leftover x characters.
  dir.write("out", std::string(10000, 'x'));
  expect_outcome(dir.run({"-o", "out", "t.trc"}), 0, "");
  EXPECT_EQ(dir.read("out"), REWRITTEN);
}

}  // namespace
