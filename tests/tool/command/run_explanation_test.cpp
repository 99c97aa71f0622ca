// What a run says on standard error, in process over the fake host: the
// explanation of a failure, and the warnings and -v lines along the way,
// exactly. The host's reasons come from the host layer, as the run takes
// them.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/support/fake_host.h"
#include "tests/support/in_process_run.h"
#include "tests/support/small_run.h"

namespace {

using namespace testing_support;

// Each row of one table pairs a command line and a prepared fake host with the exit status,
// explanation lines and notes that the run must give. The single test body builds a new host, lets
// the row's scene fill it, runs the program in process and compares whole vectors, so a missing,
// extra or reordered line fails as surely as a changed word. Files that a scene leaves out matter
// as much as those it adds, since their absence is what sends the search for the map onwards.
const std::string TRACE = "t.trc";

// The scene in which both inputs can be read. Rows use it directly when the outcome depends on the
// arguments alone, and others call it first and then break one thing.
void map_and_trace(FakeHost& host) {
  host.add_file("KORVEL.MAP", SMALL_MAP);
  host.add_file(TRACE, SMALL_TRACE);
}

// Takes the reason from the same host layer as the run, so the expected lines hold whatever
// wording the platform gives an errno value. The leading colon and space let it be appended
// straight to a message.
std::string because(int error) { return ": " + host::error_text(error); }

// Rows fill this by position, so a new or moved field means changing every row.
struct ExplanationCase {
  const char* label;
  // These are views, so what they point at must outlive the row. String literals do, and so does
  // TRACE, which is at namespace scope; a temporary string would dangle.
  std::vector<std::string_view> arguments;
  std::function<void(FakeHost&)> scene;
  int status;
  std::vector<std::string> explanation;  // after the message
  std::vector<std::string> notes;        // warnings and information during the run

  // GoogleTest finds this by argument-dependent lookup and prints the label when a row fails,
  // instead of a dump of the object's bytes.
  friend void PrintTo(const ExplanationCase& c, std::ostream* out) { *out << c.label; }
};

class RunExplanation : public ::testing::TestWithParam<ExplanationCase> {};

TEST_P(RunExplanation, SaysExactlyThis) {
  const ExplanationCase& c = GetParam();
  FakeHost host;
  // The scene must come before the run, which sees only what the host holds by then.
  c.scene(host);
  const InProcessRun run = run_in_process(host, c.arguments);
  EXPECT_EQ(run.outcome.status, c.status);
  EXPECT_EQ(run.outcome.explanation, c.explanation);
  EXPECT_EQ(run.notes, c.notes);
  // Checked for each row with status 2. The scene still supplies readable files there, so an empty
  // list shows that the arguments were rejected before any file was touched.
  if (c.status == 2) {
    EXPECT_EQ(host.opened_paths(), std::vector<std::string>{}) << "a usage error opens nothing";
  }
}

// Empty braces are assertions too: they demand silence on that channel. The labels become test
// names through the lambda at the end, so each must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunExplanation,
    ::testing::Values(
        ExplanationCase{"success_is_silent", {TRACE}, map_and_trace, 0, {}, {}},
        ExplanationCase{"output_permission_denied",
                        {"-o", "out", TRACE},
                        [](FakeHost& host) {
                          map_and_trace(host);
                          // Map and trace are both readable here, which leaves the output as the
                          // only possible cause of status 8.
                          host.add_unopenable_file("out", EACCES);
                        },
                        8,
                        {"tracesym: cannot open output file 'out'" + because(EACCES)},
                        {}},
        ExplanationCase{"trace_permission_denied",
                        {TRACE},
                        [](FakeHost& host) {
                          host.add_file("KORVEL.MAP", SMALL_MAP);
                          host.add_unopenable_file(TRACE, EACCES);
                        },
                        8,
                        {"tracesym: cannot open trace file 't.trc'" + because(EACCES)},
                        {}},
        ExplanationCase{"close_of_the_output_fails",
                        {"-o", "out", TRACE},
                        [](FakeHost& host) {
                          map_and_trace(host);
                          // The output opens normally and fails only at close, hence "cannot
                          // write" in the message and not "cannot open".
                          host.fail_close("out", EIO);
                        },
                        8,
                        {"tracesym: cannot write output file 'out'" + because(EIO)},
                        {}},
        ExplanationCase{"map_in_the_home_from_a_configuration_file_without_its_listing",
                        {TRACE},
                        [](FakeHost& host) {
                          host.add_file(TRACE, SMALL_TRACE);
                          host.add_file("C:\\KORVEL6\\CONFIG.KOR", "; site\r\nKORVEL_HOME = C:\\SRV\r\n");
                          // This map opens but lacks the listing, so the explanation has one line
                          // for each place tried, each with its own reason.
                          host.add_file("C:\\SRV\\BIN\\KORVEL.MAP", "no listing\r\n");
                        },
                        8,
                        {"tracesym: cannot open map file 'KORVEL.MAP' in the current directory" + because(ENOENT),
                         "tracesym: map file '/SRV/BIN/KORVEL.MAP' (in the home directory; KORVEL_HOME is 'C:\\SRV', "
                         "from /KORVEL6/CONFIG.KOR:2) has no \"Publics by Value\" listing"},
                        {}},
        ExplanationCase{"map_that_cannot_be_read",
                        {TRACE},
                        [](FakeHost& host) {
                          host.add_file(TRACE, SMALL_TRACE);
                          // Opening succeeds and reading fails. The expected line ends without a
                          // host reason, so because() is not used.
                          host.add_unreadable_file("KORVEL.MAP");
                        },
                        8,
                        {"tracesym: cannot read map file 'KORVEL.MAP' (in the current directory)"},
                        {}},
        ExplanationCase{"verbose_with_the_map_in_the_home",
                        {"-v", TRACE},
                        [](FakeHost& host) {
                          host.add_file(TRACE, SMALL_TRACE);
                          host.set_environment({"KORVEL_HOME=C:\\SRV"});
                          // With no map in the current directory the one in the home is used, and
                          // the failed first attempt is not mentioned even under -v. In the
                          // frame's note, selector 002F with base 0007 differs by 0028.
                          host.add_file("C:\\SRV\\BIN\\KORVEL.MAP", SMALL_MAP);
                        },
                        0,
                        {},
                        {"tracesym: map file '/SRV/BIN/KORVEL.MAP' (in the home directory; KORVEL_HOME is 'C:\\SRV', "
                         "from the environment): 4 publics",
                         "tracesym: t.trc:4: section's first frame '#0 002F:0130 A': selector base 0007, resolves to "
                         "'_sdtcs+10'"}},
        ExplanationCase{"a_file_without_sections",
                        {TRACE},
                        [](FakeHost& host) {
                          host.add_file("KORVEL.MAP", SMALL_MAP);
                          // A trace without a section is still a success: status 0 with a warning.
                          host.add_file(TRACE, "just\ntext\n");
                        },
                        0,
                        {},
                        {"tracesym: t.trc: warning: no 'Call Stack Trace' section: is this a trace file?"}},
        ExplanationCase{"a_header_in_another_case",
                        {TRACE},
                        [](FakeHost& host) {
                          host.add_file("KORVEL.MAP", SMALL_MAP);
                          host.add_file(TRACE, "dump\r\nCALL STACK TRACE\r\n#0 002F:0130 A\r\n");
                        },
                        0,
                        {},
                        {"tracesym: t.trc: warning: no 'Call Stack Trace' section: is this a trace file? (line 2 has "
                         "'CALL STACK TRACE', which differs in case)"}},
        ExplanationCase{"standard_input_by_name",
                        {"-v", "-"},
                        [](FakeHost& host) {
                          host.add_file("KORVEL.MAP", SMALL_MAP);
                          host.set_standard_input("Call Stack Trace\nFrame\n#0 000F:002A B\n");
                        },
                        0,
                        {},
                        {"tracesym: map file 'KORVEL.MAP' (in the current directory): 4 publics",
                         "tracesym: standard input:3: section's first frame '#0 000F:002A B': selector base FFE7, "
                         "resolves to 'NEXT+ffea'",
                         "tracesym: standard input:3: warning: the first frame '#0 000F:002A B' resolves to "
                         "'NEXT+ffea', not into _sdtcs: the names of its section are likely wrong (is the map from "
                         "another build of the server?)"}},
        ExplanationCase{"ignored_words_and_options_are_told",
                        {"a.trc", "--output=res.txt", "b.trc", "-x", TRACE},
                        map_and_trace,
                        0,
                        {},
                        {"tracesym: ignored 'a.trc', 'b.trc': only the last argument is the trace file "
                         "(-d DIR rewrites several)",
                         "tracesym: ignored option '--output=res.txt' (see tracesym --help)",
                         "tracesym: ignored option '-x' (see tracesym --help)"}},
        ExplanationCase{"a_map_option_takes_the_last_argument",
                        {"-m", TRACE},
                        map_and_trace,
                        4,
                        {"tracesym: -m took the last argument, 't.trc', as a map; name the trace file after it"},
                        {}},
        ExplanationCase{"a_usage_error_opens_nothing",
                        {"-o", "out", "-d", "dir", TRACE},
                        map_and_trace,
                        2,
                        {"tracesym: -o cannot be used with -d: each trace is written to DIR under its name",
                         "Try 'tracesym --help' for more information."},
                        {}},
        ExplanationCase{"control_bytes_of_paths_and_configuration_texts_are_escaped",
                        {"-o", "o\x1b[2J", "t\x1b.trc"},
                        [](FakeHost& host) { host.set_environment({"KORVEL_HOME=C:\\S\x1bRV"}); },
                        8,
                        {"tracesym: cannot open trace file 't\\x1b.trc'" + because(ENOENT)},
                        {}},
        ExplanationCase{"an_escape_in_the_home_and_a_backslash_path_as_written",
                        {TRACE},
                        [](FakeHost& host) {
                          host.add_file(TRACE, SMALL_TRACE);
                          // The byte 1B must come out as the visible text \x1b, in the path and in
                          // the quoted value alike. In the literal, a hex escape runs on over any
                          // hex digits after it, so the next character must not be one; R is not.
                          // Since neither place has a map, a third line of advice follows the two
                          // failures.
                          host.set_environment({"KORVEL_HOME=C:\\S\x1bRV"});
                        },
                        8,
                        {"tracesym: cannot open map file 'KORVEL.MAP' in the current directory" + because(ENOENT),
                         "tracesym: cannot open map file '/S\\x1bRV/BIN/KORVEL.MAP' in the home directory "
                         "(KORVEL_HOME is 'C:\\S\\x1bRV', from the environment)" +
                             because(ENOENT),
                         "tracesym: to use a map, put KORVEL.MAP in the current directory, set KORVEL_HOME in the "
                         "environment to the directory that holds BIN\\KORVEL.MAP (it is now 'C:\\S\\x1bRV', from the "
                         "environment), or name the map with -m PATH"},
                        {}}),
    [](const ::testing::TestParamInfo<ExplanationCase>& run) { return std::string(run.param.label); });

}  // namespace
