// Runs over several traces (-d DIR) in process over the fake host: what
// each trace leaves in DIR, what is told of it, the status of the whole run,
// and the refusals that write nothing at all.
#include "tool/command/batch_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/support/fake_host.h"
#include "tests/support/in_process_run.h"
#include "tests/support/small_run.h"

namespace {

using namespace testing_support;

// It has no section heading, so the run warns about it, yet the text is still written out, as
// "just text\r\n".
const std::string NO_SECTION = "just text\n";
const std::string DOUBTFUL = "Call Stack Trace\nFrame\n#0 000F:002A B\n";

// Sets up the scene that the cases share, with good traces next to ones that fail or draw a
// warning. The directory "out" is deliberately absent, so a case with -d out has the run create it
// unless its own scene adds it first. Files that a case does not name as arguments play no part in
// its expectations.
void map_and_traces(FakeHost& host) {
  // It lies in the current directory, where the run finds it without -m; the verbose case expects
  // its 4 publics to be reported from there.
  host.add_file("KORVEL.MAP", SMALL_MAP);
  // The first frame, 002F:0130, belongs to _sdtcs in segment 5, so the selector base is 2F - 5*8 =
  // 7 and the offset 0130 - 0120 = 10, giving _sdtcs+10. With that base, 000F is segment (F - 7)/8
  // = 1, and 002A - 0010 gives START+1a.
  host.add_file("a.trc", SMALL_TRACE);
  // The subdirectory serves two purposes. With -d out, the result must be out/b.trc, which shows
  // that just the file name is kept. With -d sub, the output path is the trace's own path, which
  // the run must refuse while leaving the trace as it was.
  host.add_file("sub/b.trc", SMALL_TRACE);
  host.add_file("c.trc", SMALL_TRACE);
  host.add_file("plain.txt", NO_SECTION);
  host.add_file("doubtful.trc", DOUBTFUL);
  // This one opens and fails while being read, so it takes another path than a missing or locked
  // trace, and its note says "cannot read" with no system error after it.
  host.add_unreadable_file("unreadable.trc");
  // This one fails at opening although it exists; EACCES must show up in the note where a missing
  // trace shows ENOENT.
  host.add_unopenable_file("locked.trc", EACCES);
}

// Builds the tail of an expected line, with its leading colon, to be appended right after a quoted
// name. The words come from host::error_text, so the cases do not spell out any system's wording.
std::string because(int error) { return ": " + host::error_text(error); }

// One row of the table: the arguments and the scene go in, and the other fields are what the run
// must give back. The rows fill the fields by position, so a new field belongs at the end with a
// default, as message has, or every row must change.
struct BatchCase {
  // Doubles as the test's name, so it must be unique among the rows and made of letters, digits
  // and underscores, as googletest demands.
  const char* label;
  // These are views, not copies: the text must outlive the table, which string literals do. The
  // program's name is not among them.
  std::vector<std::string_view> arguments;
  // Prepares the fresh fake host before the run starts.
  std::function<void(FakeHost&)> scene;
  // The rows expect 0 for success, 1 for warnings under --strict, 2 for a refused command line, 4
  // for an empty argument and 8 for a file, directory or map that fails. Where several apply in
  // one run, the largest wins: a missing trace and an empty argument together give 8.
  int status;
  std::vector<std::string> notes;        // told along the way
  std::vector<std::string> explanation;  // after the run
  // What DIR holds afterwards, by name; nothing: the file is not there.
  std::vector<std::pair<std::string, std::optional<std::string>>> files;
  // The fixed message, left only for a run without a map.
  std::string message = "";

  // Googletest finds this by argument-dependent lookup and shows the label in its reports;
  // otherwise it would fall back to dumping the bytes of the struct.
  friend void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.label; }
};

// Carries the parameter and nothing else. The instantiated suite is named Cases/RunBatch, so the
// plain tests at the end can use the name RunBatch without having to share this fixture class.
class RunBatch : public ::testing::TestWithParam<BatchCase> {};

// Plays one row: scene, run, then comparison. The checks are EXPECT, not ASSERT, so a wrong status
// still lets the notes and files be compared, which usually tell why it was wrong.
TEST_P(RunBatch, RewritesEachTraceAndTellsWhatFailed) {
  const BatchCase& c = GetParam();
  // Each row gets its own host, so no file or directory made by one row can help or hinder
  // another.
  FakeHost host;
  c.scene(host);
  const InProcessRun run = run_in_process(host, c.arguments);
  EXPECT_EQ(run.outcome.status, c.status);
  EXPECT_EQ(run.outcome.message, c.message) << "under -d the lines with names stand for the fixed messages";
  // The whole list is compared, in order. A row with no notes therefore also demands that the run
  // stays silent, and an extra warning fails it.
  EXPECT_EQ(run.notes, c.notes);
  EXPECT_EQ(run.outcome.explanation, c.explanation);
  // An absent value demands that the file does not exist, which differs from an empty string, an
  // existing file without bytes. Paths that a row leaves out are not checked, so a row should list
  // each output that matters to it.
  for (const auto& [path, contents] : c.files) EXPECT_EQ(host.contents(path), contents) << path;
  // Holds for the failing rows as well: with -d, rewritten text must not leak to standard output.
  EXPECT_EQ(host.standard_output_file().written(), "");
}

// Fits the rows with three traces and a single failure. An empty argument counts among the three
// and is shown as ''. Rows with other totals write out their own line.
const std::string CLOSING_ONE = "tracesym: 1 of 3 traces failed: ";

// The rows run from success through failures of single traces to refusals of the whole run. A
// failing trace must not stop the ones after it: with 'missing.trc' in the middle, both neighbours
// are still rewritten. It gets a note when it fails and its name in the closing line. A refusal
// leaves the notes empty, explains itself in the explanation and must leave no output behind. The
// option appears in several spellings on purpose: -d out, -dout, -D out and --output-dir=out.
INSTANTIATE_TEST_SUITE_P(Cases, RunBatch,
                         ::
                             testing::Values(BatchCase{"every_trace_under_its_file_name",
                                                       {"-d", "out", "a.trc", "sub/b.trc", "c.trc"},
                                                       map_and_traces,
                                                       0,
                                                       {},
                                                       {},
                                                       {{"out/a.trc", SMALL_TRACE_REWRITTEN},
                                                        {"out/b.trc", SMALL_TRACE_REWRITTEN},
                                                        {"out/c.trc", SMALL_TRACE_REWRITTEN}}},
                                             BatchCase{
                                                 "a_missing_trace_leaves_no_file",
                                                 {"-d", "out", "a.trc", "missing.trc", "c.trc"},
                                                 map_and_traces,
                                                 8,
                                                 {"tracesym: cannot open trace file 'missing.trc'" + because(ENOENT)},
                                                 {CLOSING_ONE + "'missing.trc'"},
                                                 {{"out/a.trc", SMALL_TRACE_REWRITTEN},
                                                  {"out/missing.trc", std::nullopt},
                                                  {"out/c.trc", SMALL_TRACE_REWRITTEN}}},
                                             BatchCase{
                                                 "a_trace_that_does_not_open",
                                                 {"--output-dir=out", "locked.trc", "a.trc"},
                                                 map_and_traces,
                                                 8,
                                                 {"tracesym: cannot open trace file 'locked.trc'" + because(EACCES)},
                                                 {"tracesym: 1 of 2 traces failed: 'locked.trc'"},
                                                 {{"out/locked.trc", std::nullopt},
                                                  {"out/a.trc", SMALL_TRACE_REWRITTEN}}},
                                             BatchCase{"an_unreadable_trace",
                                                       {"-dout", "a.trc", "unreadable.trc", "c.trc"},
                                                       map_and_traces,
                                                       8,
                                                       {"tracesym: cannot read trace file 'unreadable.trc'"},
                                                       {CLOSING_ONE + "'unreadable.trc'"},
                                                       {{"out/a.trc", SMALL_TRACE_REWRITTEN},
                                                        {"out/c.trc", SMALL_TRACE_REWRITTEN}}},
                                             BatchCase{"an_output_that_cannot_be_written",
                                                       {"-D", "out", "a.trc", "c.trc"},
                                                       [](FakeHost& host) {
                                                         map_and_traces(host);
                                                         host.add_directory("out");
                                                         host.add_file("out/c.trc", "old");
                                                         // The write fails for the second trace alone, so
                                                         // out/a.trc must still be complete. The note names
                                                         // the output path, 'out/c.trc', while the closing
                                                         // line names the trace, 'c.trc'. The row makes no
                                                         // claim about what out/c.trc holds afterwards.
                                                         host.fail_writes("out/c.trc");
                                                       },
                                                       8,
                                                       {"tracesym: cannot write output file 'out/c.trc'"},
                                                       {"tracesym: 1 of 2 traces failed: 'c.trc'"},
                                                       {{"out/a.trc", SMALL_TRACE_REWRITTEN}}},
                                             BatchCase{"an_empty_argument_is_no_trace",
                                                       {"-d", "out", "a.trc", "c.trc", ""},
                                                       map_and_traces,
                                                       4,
                                                       {"tracesym: an empty argument names no trace file"},
                                                       {CLOSING_ONE + "''"},
                                                       {{"out/a.trc", SMALL_TRACE_REWRITTEN},
                                                        {"out/c.trc", SMALL_TRACE_REWRITTEN}}},
                                             BatchCase{
                                                 "the_worst_status_8_over_4",
                                                 {"-d", "out", "missing.trc", "a.trc", ""},
                                                 map_and_traces,
                                                 8,
                                                 {"tracesym: cannot open trace file 'missing.trc'" + because(ENOENT),
                                                  "tracesym: an empty argument names no trace file"},
                                                 {"tracesym: 2 of 3 traces failed: 'missing.trc', ''"},
                                                 {{"out/a.trc", SMALL_TRACE_REWRITTEN}}},
                                             BatchCase{"warnings_name_their_trace_and_strict_is_per_trace",
                                                       {"--strict", "-d", "out", "a.trc", "plain.txt", "doubtful.trc"},
                                                       map_and_traces,
                                                       1,
                                                       {"tracesym: plain.txt: warning: no 'Call Stack Trace' section: "
                                                        "is this a trace file?",
                                                        "tracesym: doubtful.trc:3: warning: the first frame '#0 "
                                                        "000F:002A B' resolves to 'NEXT+ffea', not "
                                                        "into _sdtcs: the names of its section are likely wrong (is "
                                                        "the map from another build of the "
                                                        "server?)"},
                                                       {},
                                                       {{"out/a.trc", SMALL_TRACE_REWRITTEN},
                                                        {"out/plain.txt", "just text\r\n"}}},
                                             BatchCase{
                                                 "strict_below_a_failure",
                                                 {"--strict", "-d", "out", "plain.txt", "missing.trc"},
                                                 map_and_traces,
                                                 8,
                                                 {"tracesym: plain.txt: warning: no 'Call Stack Trace' section: is "
                                                  "this a trace file?",
                                                  "tracesym: cannot open trace file 'missing.trc'" + because(ENOENT)},
                                                 {"tracesym: 1 of 2 traces failed: 'missing.trc'"},
                                                 {}},
                                             BatchCase{"verbose_tells_the_map_once_and_each_traces_sections",
                                                       {"-v", "-d", "out", "a.trc", "c.trc"},
                                                       map_and_traces,
                                                       0,
                                                       {"tracesym: map file 'KORVEL.MAP' (in the current directory): 4 "
                                                        "publics",
                                                        "tracesym: a.trc:4: section's first frame '#0 002F:0130 A': "
                                                        "selector base 0007, resolves to "
                                                        "'_sdtcs+10'",
                                                        "tracesym: c.trc:4: section's first frame '#0 002F:0130 A': "
                                                        "selector base 0007, resolves to "
                                                        "'_sdtcs+10'"},
                                                       {},
                                                       {}},
                                             BatchCase{"a_map_named_with_m_serves_every_trace",
                                                       {"-v", "-m", "maps/A.MAP", "-d", "out", "a.trc", "c.trc"},
                                                       [](FakeHost& host) {
                                                         // The shared scene is not used here because it holds
                                                         // KORVEL.MAP. Without that file the run can get its
                                                         // names from the -m map alone, so success proves
                                                         // that the option was followed for both traces.
                                                         host.add_file("maps/A.MAP", SMALL_MAP);
                                                         host.add_file("a.trc", SMALL_TRACE);
                                                         host.add_file("c.trc", SMALL_TRACE);
                                                       },
                                                       0,
                                                       {"tracesym: map file 'maps/A.MAP' (named with -m): 4 publics",
                                                        "tracesym: a.trc:4: section's first frame '#0 002F:0130 A': "
                                                        "selector base 0007, resolves to "
                                                        "'_sdtcs+10'",
                                                        "tracesym: c.trc:4: section's first frame '#0 002F:0130 A': "
                                                        "selector base 0007, resolves to "
                                                        "'_sdtcs+10'"},
                                                       {},
                                                       {{"out/a.trc", SMALL_TRACE_REWRITTEN},
                                                        {"out/c.trc", SMALL_TRACE_REWRITTEN}}},
                                             BatchCase{"the_lf_form_for_every_trace",
                                                       {"--lf", "-d", "out", "a.trc", "c.trc"},
                                                       map_and_traces,
                                                       0,
                                                       {},
                                                       {},
                                                       {{"out/a.trc",
                                                         "dump\nCall Stack Trace\nFrame Address\n    #0 _sdtcs+10 A\n  "
                                                         "  #1 START+1a B\n\nend\n"},
                                                        {"out/c.trc",
                                                         "dump\nCall Stack Trace\nFrame Address\n    #0 _sdtcs+10 A\n  "
                                                         "  #1 START+1a B\n\nend\n"}}},
                                             BatchCase{"an_old_output_is_replaced_whole",
                                                       {"-d", "out", "a.trc"},
                                                       [](FakeHost& host) {
                                                         map_and_traces(host);
                                                         host.add_directory("out");
                                                         // The old file is far longer than the 85 bytes of
                                                         // the new text. If the run overwrote it without
                                                         // truncating, 915 of the old bytes would remain at
                                                         // the end and the comparison would fail.
                                                         host.add_file("out/a.trc", std::string(1000, 'x'));
                                                       },
                                                       0,
                                                       {},
                                                       {},
                                                       {{"out/a.trc", SMALL_TRACE_REWRITTEN}}},
                                             BatchCase{"same_file_name_is_refused_before_anything_is_written",
                                                       {"-d", "out", "a.trc", "b/a.trc"},
                                                       [](FakeHost& host) {
                                                         map_and_traces(host);
                                                         // The second trace really exists, so the refusal can
                                                         // come from the clash of names alone and not from a
                                                         // trace that does not open.
                                                         host.add_file("b/a.trc", SMALL_TRACE);
                                                       },
                                                       2,
                                                       {},
                                                       {"tracesym: the traces 'a.trc' and 'b/a.trc' have the same file "
                                                        "name: both would be written to "
                                                        "'out/a.trc'",
                                                        "Try 'tracesym --help' for more information."},
                                                       {{"out/a.trc", std::nullopt}}},
                                             BatchCase{"same_file_name_in_another_case_where_the_host_folds_case",
                                                       {"-d", "out", "a.trc", "c.trc", "x/A.TRC"},
                                                       [](FakeHost& host) {
                                                         map_and_traces(host);
                                                         // With folding on, A.TRC and a.trc name the same
                                                         // output. x/A.TRC is never added to the host, yet
                                                         // the row expects status 2 and no note about a
                                                         // missing file, so names must be compared before
                                                         // traces are opened. The harmless c.trc between them
                                                         // must not be written either.
                                                         host.fold_case_of_names();
                                                       },
                                                       2,
                                                       {},
                                                       {"tracesym: the traces 'a.trc' and 'x/A.TRC' have the same file "
                                                        "name: both would be written to "
                                                        "'out/a.trc'",
                                                        "Try 'tracesym --help' for more information."},
                                                       {{"out/a.trc", std::nullopt}, {"out/c.trc", std::nullopt}}},
                                             BatchCase{"an_output_that_is_a_trace_is_refused",
                                                       {"-d", "sub", "a.trc", "sub/b.trc"},
                                                       map_and_traces,
                                                       2,
                                                       {},
                                                       {"tracesym: the output file 'sub/b.trc' would be the trace file "
                                                        "'sub/b.trc' itself; nothing was "
                                                        "written",
                                                        "Try 'tracesym --help' for more information."},
                                                       {{"sub/a.trc", std::nullopt}, {"sub/b.trc", SMALL_TRACE}}},
                                             BatchCase{
                                                 "a_directory_whose_parent_is_missing",
                                                 {"-d", "no/out", "a.trc"},
                                                 map_and_traces,
                                                 8,
                                                 {},
                                                 {"tracesym: cannot create output directory 'no/out'" +
                                                  because(ENOENT)},
                                                 {{"no/out/a.trc", std::nullopt}}},
                                             BatchCase{"no_map_writes_nothing",
                                                       {"-d", "out", "a.trc"},
                                                       [](FakeHost& host) {
                                                         host.add_file("a.trc", SMALL_TRACE);
                                                         // The configuration file is present but empty, and
                                                         // the expected lines still give C:\KORVEL6 as the
                                                         // built-in default. With no map in either place, the
                                                         // run must explain both attempts and leave no
                                                         // output. This is the one row that expects a fixed
                                                         // message, NO_MAP.
                                                         host.add_file("C:\\KORVEL6\\CONFIG.KOR", "");
                                                       },
                                                       8,
                                                       {},
                                                       {"tracesym: cannot open map file 'KORVEL.MAP' in the current "
                                                        "directory" +
                                                            because(ENOENT),
                                                        "tracesym: cannot open map file '/KORVEL6/BIN/KORVEL.MAP' in "
                                                        "the home directory (KORVEL_HOME is "
                                                        "'C:\\KORVEL6', the built-in default)" +
                                                            because(ENOENT),
                                                        "tracesym: to use a map, put KORVEL.MAP in the current "
                                                        "directory, set KORVEL_HOME in the "
                                                        "environment to the directory that holds BIN\\KORVEL.MAP (it "
                                                        "is now 'C:\\KORVEL6', the built-in "
                                                        "default), or name the map with -m PATH"},
                                                       {{"out/a.trc", std::nullopt}},
                                                       NO_MAP}),
                         [](const ::testing::TestParamInfo<BatchCase>& c) { return std::string(c.param.label); });

// Pins the limit on both sides: 10 failed traces are all named in the closing line, while 11 are
// merely counted.
TEST(RunBatch, TheClosingCountNamesOnlyAFewFailedTraces) {
  for (const std::size_t missing : {10, 11}) {
    // A new host for each round keeps the output directory of the first from being there in the
    // second.
    FakeHost host;
    map_and_traces(host);
    std::vector<std::string> names;
    // These names are never added to the host, so each of them fails to open.
    for (std::size_t i = 0; i < missing; ++i) names.push_back("m" + std::to_string(i) + ".trc");
    std::vector<std::string_view> arguments = {"-d", "out", "a.trc"};
    // The views point into the strings of names, so that vector must be complete by now; growing
    // it later could move the strings and leave the views dangling.
    arguments.insert(arguments.end(), names.begin(), names.end());
    const InProcessRun run = run_in_process(host, arguments);
    EXPECT_EQ(run.outcome.status, 8);
    // The total is one more than the failures because a.trc succeeds: "10 of 11 traces failed",
    // then "11 of 12 traces failed".
    std::string closing =
        "tracesym: " + std::to_string(missing) + " of " + std::to_string(missing + 1) + " traces failed";
    // The colon belongs to the list, so with 11 failures the line ends right after "failed".
    if (missing <= 10) {
      for (std::size_t i = 0; i < missing; ++i) closing += (i == 0 ? ": '" : ", '") + names[i] + "'";
    }
    EXPECT_EQ(run.outcome.explanation, std::vector<std::string>{closing});
    // The limit applies to the closing line alone; each failed trace still has its own note.
    EXPECT_EQ(run.notes.size(), missing);
  }
}

// Three runs share one host, so each sees what the earlier ones left. The first must create the
// directory, the second must accept it as it is, and the third is pointed at a regular file
// instead.
TEST(RunBatch, TheDirectoryIsMadeOnlyWhenMissing) {
  FakeHost host;
  map_and_traces(host);
  // The argument vector is a temporary that lives until the end of this statement, which is long
  // enough because the run is over by then.
  EXPECT_EQ(run_in_process(host, std::vector<std::string_view>{"-d", "out", "a.trc"}).outcome.status, 0);
  EXPECT_EQ(run_in_process(host, std::vector<std::string_view>{"-d", "out", "c.trc"}).outcome.status, 0);
  // One entry after two runs: the second did not ask for the directory again.
  EXPECT_EQ(host.made_directories(), std::vector<std::string>{"out"});
  // Checked after the second run, so it also shows that writing c.trc left the earlier output in
  // place.
  EXPECT_EQ(host.contents("out/a.trc"), SMALL_TRACE_REWRITTEN);
  // The name a.trc is taken by a trace file, so creating the directory fails with EEXIST. An
  // existing name is thus accepted only if it is a directory.
  const InProcessRun onto_a_file = run_in_process(host, std::vector<std::string_view>{"-d", "a.trc", "c.trc"});
  EXPECT_EQ(onto_a_file.outcome.status, 8);
  EXPECT_EQ(onto_a_file.outcome.explanation,
            std::vector<std::string>{"tracesym: cannot create output directory 'a.trc'" + because(EEXIST)});
  // Comes last so that it covers the failed run too: whatever the three runs opened must be closed
  // again.
  EXPECT_EQ(host.open_files(), 0u);
}

}  // namespace
