// Whole runs in process over the fake host: the files and environment that
// the run sees, the outcome it reports, and what it leaves in its output.
#include "tool/command/tracesym_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/fake_host.h"
#include "tests/support/in_process_run.h"
#include "tests/support/small_run.h"
#include "tool/pass/trace_rewriter.h"

namespace {

using namespace testing_support;

// These strings must be defined above TO_OUT: constants of one file are built in the order of
// their definitions, and TO_OUT keeps views into this text, not copies of it.
const std::string TRACE = "t.trc";
const std::string OUT = "out.txt";
// Serves as the mark of an untouched file: a case that expects this text says that the run failed,
// or wrote elsewhere, before it emptied the output.
const std::string OLD_OUTPUT = "an older, longer output that the run must not cut short\r\n";

// The usual scene: the map in the current directory, the trace, and an
// output file from an earlier run.
void usual_files(FakeHost& host) {
  host.add_file("KORVEL.MAP", SMALL_MAP);
  host.add_file(TRACE, SMALL_TRACE);
  host.add_file(OUT, OLD_OUTPUT);
}

// One run and all that it must leave behind. The arguments are views, so they may refer only to
// literals or to the constants of this file, which outlive the tests.
struct RunCase {
  const char* label;
  std::vector<std::string_view> arguments;
  std::function<void(FakeHost&)> scene;
  int status;
  std::string message;
  bool to_standard_error;
  std::optional<std::string> output_file;  // what OUT holds afterwards; nothing: it does not exist
  std::string standard_output;

  // Makes a failing case show its label; without this googletest would print the structure as raw
  // bytes.
  friend void PrintTo(const RunCase& c, std::ostream* out) { *out << c.label; }
};

class RunTracesym : public ::testing::TestWithParam<RunCase> {};

// The scene fills the host first, since the run sees nothing but what the host holds. The outcome
// is then checked together with both places where output can land, so a text that goes to the
// wrong one fails the case even when status and message are right.
TEST_P(RunTracesym, ReportsTheOutcomeAndLeavesTheOutput) {
  const RunCase& c = GetParam();
  FakeHost host;
  c.scene(host);
  const tool::RunOutcome outcome = run_in_process(host, c.arguments).outcome;
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.message, c.message);
  EXPECT_EQ(outcome.to_standard_error, c.to_standard_error);
  // Compares two optionals: an absent file equals only an absent expectation, and an empty file is
  // a different result, expected as "".
  EXPECT_EQ(host.contents(OUT), c.output_file);
  EXPECT_EQ(host.standard_output_file().written(), c.standard_output);
}

const std::vector<std::string_view> TO_OUT = {"-o", OUT, TRACE};

// The statuses fall into three groups: 0 for a finished run or the usage text, 4 for arguments
// without a trace, 8 for a failure with files. Among the 8s, a message that does not go to
// standard error belongs to a failure before any output, so the old file survives. One that does
// belongs to a failure during the pass, when a named output has already been replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunTracesym,
    ::testing::Values(
        RunCase{"usage", {}, usual_files, 0, USAGE, false, OLD_OUTPUT, ""},
        RunCase{"no_trace_named", {"-o", OUT}, usual_files, 4, NO_TRACE, false, OLD_OUTPUT, ""},
        RunCase{"to_standard_output", {TRACE}, usual_files, 0, "", false, OLD_OUTPUT, SMALL_TRACE_REWRITTEN},
        RunCase{"to_a_file_replaced_whole", TO_OUT, usual_files, 0, "", false, SMALL_TRACE_REWRITTEN, ""},
        RunCase{"to_a_new_file", TO_OUT,
                [](FakeHost& host) {
                  host.add_file("KORVEL.MAP", SMALL_MAP);
                  host.add_file(TRACE, SMALL_TRACE);
                },
                0, "", false, SMALL_TRACE_REWRITTEN, ""},
        RunCase{"map_in_the_home_from_the_environment", TO_OUT,
                [](FakeHost& host) {
                  host.add_file(TRACE, SMALL_TRACE);
                  // No map lies in the current directory here, so the run has to join the home
                  // with BIN and the map's name: C:\SRV gives C:\SRV\BIN\KORVEL.MAP.
                  host.set_environment({"KORVEL_HOME=C:\\SRV"});
                  host.add_file("C:\\SRV\\BIN\\KORVEL.MAP", SMALL_MAP);
                },
                0, "", false, SMALL_TRACE_REWRITTEN, ""},
        RunCase{"map_in_the_home_from_a_configuration_file", TO_OUT,
                [](FakeHost& host) {
                  host.add_file(TRACE, SMALL_TRACE);
                  // The blanks around the equals sign and the CR LF must not end up in the home,
                  // or the path built from it would miss the map added below.
                  host.add_file("C:\\KORVEL6\\CONFIG.KOR", "KORVEL_HOME = C:\\SRV\r\n");
                  host.add_file("C:\\SRV\\BIN\\KORVEL.MAP", SMALL_MAP);
                },
                0, "", false, SMALL_TRACE_REWRITTEN, ""},
        RunCase{"output_does_not_open", TO_OUT,
                [](FakeHost& host) {
                  usual_files(host);
                  host.add_unopenable_file(OUT, EACCES);
                },
                8, NO_OUTPUT, false, OLD_OUTPUT, ""},
        RunCase{"trace_does_not_open", TO_OUT,
                [](FakeHost& host) {
                  // The trace is the one file left out. The old output must come through
                  // unchanged, so a missing trace has to be noticed before the output is emptied.
                  host.add_file("KORVEL.MAP", SMALL_MAP);
                  host.add_file(OUT, OLD_OUTPUT);
                },
                8, NO_TRACE_FILE, false, OLD_OUTPUT, ""},
        RunCase{"output_is_the_trace", {"-o", TRACE, TRACE}, usual_files, 8, NO_OUTPUT, false, OLD_OUTPUT, ""},
        RunCase{"no_map_anywhere", TO_OUT,
                [](FakeHost& host) {
                  host.add_file(TRACE, SMALL_TRACE);
                  host.add_file(OUT, OLD_OUTPUT);
                  // A configuration file that is there but empty names no home, and so ends as if
                  // there were no map at all.
                  host.add_file("C:\\KORVEL6\\CONFIG.KOR", "");
                },
                8, NO_MAP, false, OLD_OUTPUT, ""},
        RunCase{"map_without_listing", TO_OUT,
                [](FakeHost& host) {
                  usual_files(host);
                  // Takes the place of the good map from the usual scene. A map that opens but
                  // holds no listing is reported with the same message as a missing one.
                  host.add_file("KORVEL.MAP", "no listing here\r\n");
                },
                8, NO_MAP, false, OLD_OUTPUT, ""},
        RunCase{"writes_fail", TO_OUT,
                [](FakeHost& host) {
                  usual_files(host);
                  // The output opens and is emptied before the first write fails, hence the empty
                  // file in place of the old text.
                  host.fail_writes(OUT);
                },
                8, CANNOT_WRITE, true, "", ""},
        RunCase{"close_of_the_output_fails", TO_OUT,
                [](FakeHost& host) {
                  usual_files(host);
                  // Every byte has arrived, and still the run must fail: a system may report a
                  // lost write only when the file is closed.
                  host.fail_close(OUT, EIO);
                },
                8, CANNOT_WRITE, true, SMALL_TRACE_REWRITTEN, ""},
        RunCase{"standard_output_fails",
                {TRACE},
                [](FakeHost& host) {
                  usual_files(host);
                  host.standard_output_file().fail_writes_after(0);
                },
                8,
                CANNOT_WRITE,
                true,
                OLD_OUTPUT,
                ""},
        RunCase{"trace_unreadable", TO_OUT,
                [](FakeHost& host) {
                  usual_files(host);
                  // Unlike a trace that does not open, this one fails only when it is read. By
                  // then the output has been emptied, so the old text is gone.
                  host.add_unreadable_file(TRACE);
                },
                8, CANNOT_READ, true, "", ""},
        // The first failure is the one reported.
        RunCase{"trace_unreadable_and_the_close_fails", TO_OUT,
                [](FakeHost& host) {
                  usual_files(host);
                  host.add_unreadable_file(TRACE);
                  host.fail_close(OUT, EIO);
                },
                8, CANNOT_READ, true, "", ""}),
    [](const ::testing::TestParamInfo<RunCase>& run) { return std::string(run.param.label); });

// A failed write stops the pass at the same place on every number of
// threads, and what it warned about up to there is the same: the sections
// one by one, and the closing count.
TEST(RunTracesym, AfterAFailedWriteTheWarningsAreTheSameOnEveryNumberOfThreads) {
  const std::string in_anchor = "Call Stack Trace\nFrame Address\n#0 002F:0130 A\n#1 000F:002A B\n\nend\n";
  const std::string doubtful = "Call Stack Trace\nFrame Address\n#0 002F:0010 A\n#1 000F:002A B\n\nend\n";
  std::string trace;
  // Sections 0, 3, 6 and so on begin with the first text, the others with the doubtful one. The
  // trace has to grow past PASS_THRESHOLD, since a trace of that size or less is given to one
  // thread and there would be nothing to compare.
  for (std::size_t i = 0; trace.size() <= tool::PASS_THRESHOLD; ++i) trace += i % 3 == 0 ? in_anchor : doubtful;
  for (const std::size_t limit : {std::size_t{0}, std::size_t{1} << 20, std::size_t{5} << 20}) {
    // Starts empty for each limit, because the place of the failure moves with it. The list of
    // thread counts begins with "1", so the first run fills this in and the later ones are held
    // against it.
    std::optional<std::vector<std::string>> on_one_thread;
    for (const std::string threads : {"1", "2", "4", "8"}) {
      FakeHost host;
      host.add_file("KORVEL.MAP", SMALL_MAP);
      host.add_file(TRACE, trace);
      host.fail_writes_after(OUT, limit);
      host.set_environment({"TRACESYM_THREADS=" + threads});
      const InProcessRun run = run_in_process(host, TO_OUT);
      EXPECT_EQ(run.outcome.status, 8);
      EXPECT_EQ(run.outcome.message, CANNOT_WRITE);
      // The number is checked before the lists are compared: two empty lists would be equal too,
      // and would prove nothing.
      ASSERT_EQ(run.notes.size(), 6u) << "five sections, and the count of all";
      if (!on_one_thread) on_one_thread = run.notes;
      EXPECT_EQ(run.notes, *on_one_thread) << "limit " << limit << ", " << threads << " threads";
    }
  }
}

}  // namespace
