// Runs with maps named with -m, chosen among candidates, or asked for with
// --which-map, in process over the fake host with the fixtures of three
// builds: the outcome, what reaches standard output, and every line for
// standard error, exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/support/fake_host.h"
#include "tests/support/fixtures.h"
#include "tests/support/in_process_run.h"
#include "tests/support/small_run.h"

namespace {

using testing_support::FakeHost;
using testing_support::fixture;
using testing_support::NO_MAP;

// The case tables hold views of this string, so it must be a namespace-scope constant defined
// above them, not a temporary.
const std::string OUT = "out.txt";
const std::string OLD_OUTPUT = "an older output that a failed run leaves as it was\r\n";
const std::vector<std::string> BUILDS = {"6.0.3", "6.1.0", "6.2.0"};

// Returns a new string, so code that needs a view of it first stores the result in a named local.
// A view of the temporary itself would dangle once the statement ends.
std::string map_of(const std::string& build) { return "maps/KORVEL-" + build + ".MAP"; }
std::string trace_of(const std::string& build) { return "KORVEL-" + build + ".TRC"; }

// The fixtures as they lie under tests/fixtures/builds: the traces here, the
// maps in maps/ among other files, and an old map in a subdirectory.
void builds(FakeHost& host) {
  // Naming "maps" with -m gives three candidates. The map in maps/old is not among them, because a
  // directory is not searched below its own level.
  host.add_directory("maps");
  host.add_directory("maps/old");
  for (const std::string& build : BUILDS) {
    host.add_file(trace_of(build), fixture("builds/" + trace_of(build)));
    host.add_file(map_of(build), fixture("builds/" + map_of(build)));
  }
  // The text file and the trace inside maps/ are there to be skipped: neither name ends in .MAP,
  // so the candidate count in the messages stays at 3.
  for (const char* other : {"maps/README.TXT", "maps/KORVEL-6.1.0.TRC", "maps/old/KORVEL-5.9.MAP"}) {
    host.add_file(other, fixture(std::string("builds/") + other));
  }
  // The output file exists before the run, so a test can tell an untouched file from one that was
  // truncated or replaced.
  host.add_file(OUT, OLD_OUTPUT);
}

// What the trace of a build becomes with a map named, by default its own.
std::string rewritten(const std::string& build, std::optional<std::string> map_build = std::nullopt) {
  // A fresh host keeps this helper run apart from the one under test, whose written output and
  // open files are still to be checked.
  FakeHost host;
  builds(host);
  // rewritten("6.1.0") uses the 6.1.0 map for the 6.1.0 trace, while rewritten("6.2.0", "6.0.3")
  // puts the 6.2.0 trace under the 6.0.3 map, as happens when the choice falls back to the first
  // candidate.
  const std::string map = map_of(map_build.value_or(build));
  const std::string trace = trace_of(build);
  // Naming one map with -m leaves nothing to choose, so the text returned here is what a correct
  // choice among several maps must also produce. The expected output comes from the program, so
  // these comparisons check which map was used, not the wording of the rewritten trace.
  const std::vector<std::string_view> arguments = {"-m", map, trace};
  const testing_support::InProcessRun run = testing_support::run_in_process(host, arguments);
  EXPECT_EQ(run.outcome.status, 0);
  return host.standard_output_file().written();
}

// Starts with the colon and space so that it can be added straight to a message. Taking the text
// from the host keeps the expected lines independent of how the system words an error.
std::string because(int error) { return ": " + host::error_text(error); }

// Builds the line for a clear win. chose("KORVEL-6.1.0.TRC", "6.1.0", 3, "6.0.3") says that the
// 6.1.0 map was chosen of 3 candidates, with 3 of 3 sections against 0 of 3. Those scores are
// fixed in the text, so it suits only a trace of three sections whose runner-up matches none. When
// the losers are equal, the next best is the one given first, which is why 6.0.3 is named here and
// not 6.2.0.
std::string chose(const std::string& trace, const std::string& build, int of, const std::string& next) {
  return "tracesym: " + trace + ": chose map '" + map_of(build) + "' of " + std::to_string(of) +
         ": 3 of 3 sections begin in _sdtcs; next best '" + map_of(next) + "': 0 of 3";
}

// One run with -m. A successful row fills rewritten_as and may have notes; a failed row has status
// 8, a message and an explanation, and expects nothing on standard output.
struct MapRunCase {
  const char* label;
  std::vector<std::string_view> arguments;
  // Extra set-up applied after builds(), so it can add to the common files. It may be left empty.
  std::function<void(FakeHost&)> scene;
  // 0 is success, 1 is a run under --strict that had a warning but still wrote its trace, and 8 is
  // a failure.
  int status;
  std::string message;
  // nullopt means that standard output must stay empty.
  std::optional<std::string> rewritten_as;  // the build whose trace, rewritten, is on standard output
  std::vector<std::string> notes;
  std::vector<std::string> explanation;
  // The default lets rows leave this out. It is needed only where the chosen map is not from the
  // trace's own build.
  std::optional<std::string> under_the_map_of = std::nullopt;  // the build of that map, when not the trace's

  friend void PrintTo(const MapRunCase& c, std::ostream* out) { *out << c.label; }
};

class MapRun : public ::testing::TestWithParam<MapRunCase> {};

TEST_P(MapRun, SaysExactlyThisAndWritesTheTraceUnderTheMapChosen) {
  const MapRunCase& c = GetParam();
  FakeHost host;
  builds(host);
  // A row without a scene holds an empty std::function, and calling that would throw
  // std::bad_function_call.
  if (c.scene) c.scene(host);
  const testing_support::InProcessRun run = testing_support::run_in_process(host, c.arguments);
  EXPECT_EQ(run.outcome.status, c.status);
  EXPECT_EQ(run.outcome.message, c.message);
  EXPECT_EQ(run.notes, c.notes);
  EXPECT_EQ(run.outcome.explanation, c.explanation);
  // The expected text is produced by a second run on its own host, so it can be built after the
  // run under test without changing what that run left behind.
  EXPECT_EQ(host.standard_output_file().written(),
            c.rewritten_as ? rewritten(*c.rewritten_as, c.under_the_map_of) : "");
  // The rows that pass -o all fail, so for them this shows that the output is not touched before
  // the map is settled. For the other rows it shows that the file is left alone when it was not
  // asked for.
  EXPECT_EQ(host.contents(OUT), OLD_OUTPUT) << "no run here writes the output file";
  // A failed run leaves the closing of its files to the host.
  if (c.status != 8) {
    EXPECT_EQ(host.open_files(), 0u);
  }
}

// The same bytes under another directory and name, so both candidates must score equally and only
// their order can decide.
void with_a_copy_of_6_0_3(FakeHost& host) {
  host.add_directory("copy");
  host.add_file("copy/KORVEL.MAP", fixture("builds/" + map_of("6.0.3")));
}

// Three different ways to fail: A opens but has no listing, B cannot be opened, and C opens but
// cannot be read. Each has its own wording in the messages, and they are reported in this order.
void with_broken_maps(FakeHost& host) {
  host.add_directory("broken");
  host.add_file("broken/A.MAP", "no listing here\r\n");
  host.add_unopenable_file("broken/B.MAP", EACCES);
  host.add_unreadable_file("broken/C.MAP");
}

// The 6.2.0 map has no _sdtcs, so even the right map cannot score. All three candidates stand at 0
// of 2 and the first given, 6.0.3, is used with a warning.
const std::string NO_EVIDENCE_6_2_0 =
    "tracesym: KORVEL-6.2.0.TRC: warning: chose map 'maps/KORVEL-6.0.3.MAP' of 3 as the first given, without "
    "evidence: none of the 2 sections begins in _sdtcs under it or under 'maps/KORVEL-6.1.0.MAP' and "
    "'maps/KORVEL-6.2.0.MAP'";
// Both maps reach 3 of 3, so the evidence is good but does not separate them. The first given is
// used, and the warning names the other.
const std::string TIE_6_0_3 =
    "tracesym: KORVEL-6.0.3.TRC: warning: chose map 'maps/KORVEL-6.0.3.MAP' of 2 as the first given, but "
    "'copy/KORVEL.MAP' ties with it: 3 of 3 sections begin in _sdtcs under each";

// A candidate that does not load is passed over while another one loads: three broken maps and one
// good one give "of 4, the only one that loads". A path that does not exist, or a directory
// without maps, fails the run even when another -m offers good maps. The closing "none of the 3
// maps" line appears only when there were several candidates. Under --strict a tie or a lack of
// evidence changes the status from 0 to 1, and the trace is still written.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapRun,
    ::testing::Values(
        MapRunCase{"a_named_map_is_used_without_a_word",
                   {"-m", "maps/KORVEL-6.1.0.MAP", "KORVEL-6.1.0.TRC"},
                   {},
                   0,
                   "",
                   "6.1.0",
                   {},
                   {}},
        MapRunCase{"a_directory_the_build_that_fits",
                   {"-m", "maps", "KORVEL-6.1.0.TRC"},
                   {},
                   0,
                   "",
                   "6.1.0",
                   {chose("KORVEL-6.1.0.TRC", "6.1.0", 3, "6.0.3")},
                   {}},
        MapRunCase{"each_build_its_own",
                   {"-m", "maps", "KORVEL-6.0.3.TRC"},
                   {},
                   0,
                   "",
                   "6.0.3",
                   {chose("KORVEL-6.0.3.TRC", "6.0.3", 3, "6.1.0")},
                   {}},
        MapRunCase{"several_paths_add_up",
                   {"-m", "maps/KORVEL-6.2.0.MAP", "--map=maps/KORVEL-6.1.0.MAP", "KORVEL-6.1.0.TRC"},
                   {},
                   0,
                   "",
                   "6.1.0",
                   {"tracesym: KORVEL-6.1.0.TRC: chose map 'maps/KORVEL-6.1.0.MAP' of 2: 3 of 3 sections begin in "
                    "_sdtcs; next best 'maps/KORVEL-6.2.0.MAP': 0 of 3"},
                   {}},
        MapRunCase{"verbose_gives_every_candidates_figures",
                   {"-v", "-m", "maps", "KORVEL-6.1.0.TRC"},
                   {},
                   0,
                   "",
                   "6.1.0",
                   {"tracesym: KORVEL-6.1.0.TRC: map 'maps/KORVEL-6.0.3.MAP': 36 publics: 0 of 3 sections begin in "
                    "_sdtcs",
                    "tracesym: KORVEL-6.1.0.TRC: map 'maps/KORVEL-6.1.0.MAP': 36 publics: 3 of 3 sections begin in "
                    "_sdtcs",
                    "tracesym: KORVEL-6.1.0.TRC: map 'maps/KORVEL-6.2.0.MAP': 36 publics, no _sdtcs: 0 of 3 sections "
                    "begin in _sdtcs",
                    chose("KORVEL-6.1.0.TRC", "6.1.0", 3, "6.0.3"),
                    "tracesym: KORVEL-6.1.0.TRC:7: section's first frame '#0     002F:0494  1F9A': selector base "
                    "0007, resolves to '_sdtcs+14'",
                    "tracesym: KORVEL-6.1.0.TRC:18: section's first frame '#0     004F:04A0  2E10': selector base "
                    "0027, resolves to '_sdtcs+20'",
                    "tracesym: KORVEL-6.1.0.TRC:29: section's first frame '#0     0037:06F0  3A10': selector base "
                    "000F, resolves to '_sdtcs+270'"},
                   {}},
        MapRunCase{"a_tie_is_a_warning_that_names_the_others",
                   {"-m", "maps/KORVEL-6.0.3.MAP", "-m", "copy", "KORVEL-6.0.3.TRC"},
                   with_a_copy_of_6_0_3,
                   0,
                   "",
                   "6.0.3",
                   {TIE_6_0_3},
                   {}},
        MapRunCase{"a_tie_counts_for_strict",
                   {"--strict", "-m", "maps/KORVEL-6.0.3.MAP", "-m", "copy", "KORVEL-6.0.3.TRC"},
                   with_a_copy_of_6_0_3,
                   1,
                   "",
                   "6.0.3",
                   {TIE_6_0_3},
                   {}},
        MapRunCase{"no_evidence_is_a_warning_and_counts_for_strict",
                   {"--strict", "-m", "maps", "KORVEL-6.2.0.TRC"},
                   {},
                   1,
                   "",
                   "6.2.0",
                   {NO_EVIDENCE_6_2_0,
                    "tracesym: KORVEL-6.2.0.TRC:7: warning: the first frame '#0     002F:0C54  1F9A' resolves to "
                    "'_dump_close+454', not into _sdtcs: the names of its section are likely wrong (is the map from "
                    "another build of the server?)",
                    "tracesym: KORVEL-6.2.0.TRC:18: warning: the first frame '#0     004F:0C60  2E10' resolves to "
                    "'_dump_close+460', not into _sdtcs: the names of its section are likely wrong (is the map from "
                    "another build of the server?)"},
                   {},
                   "6.0.3"},
        MapRunCase{"candidates_that_do_not_load_are_passed_over",
                   {"-m", "broken", "-m", "maps/KORVEL-6.1.0.MAP", "KORVEL-6.1.0.TRC"},
                   with_broken_maps,
                   0,
                   "",
                   "6.1.0",
                   {"tracesym: KORVEL-6.1.0.TRC: passed over map 'broken/A.MAP': it has no \"Publics by Value\" "
                    "listing",
                    "tracesym: KORVEL-6.1.0.TRC: passed over map 'broken/B.MAP': cannot open it" + because(EACCES),
                    "tracesym: KORVEL-6.1.0.TRC: passed over map 'broken/C.MAP': cannot read it",
                    "tracesym: KORVEL-6.1.0.TRC: chose map 'maps/KORVEL-6.1.0.MAP' of 4, the only one that loads: 3 "
                    "of 3 sections begin in _sdtcs"},
                   {}},
        MapRunCase{"no_candidate_loads",
                   {"-o", OUT, "-m", "broken", "KORVEL-6.1.0.TRC"},
                   with_broken_maps,
                   8,
                   NO_MAP,
                   std::nullopt,
                   {},
                   {"tracesym: map file 'broken/A.MAP' (in the directory 'broken', named with -m): it has no "
                    "\"Publics by Value\" listing",
                    "tracesym: map file 'broken/B.MAP' (in the directory 'broken', named with -m): cannot open it" +
                        because(EACCES),
                    "tracesym: map file 'broken/C.MAP' (in the directory 'broken', named with -m): cannot read it",
                    "tracesym: none of the 3 maps named with -m loads"}},
        MapRunCase{"the_only_candidate_does_not_load",
                   {"-o", OUT, "-m", "broken/A.MAP", "KORVEL-6.1.0.TRC"},
                   with_broken_maps,
                   8,
                   NO_MAP,
                   std::nullopt,
                   {},
                   {"tracesym: map file 'broken/A.MAP' (named with -m): it has no \"Publics by Value\" listing"}},
        MapRunCase{"a_path_that_does_not_exist",
                   {"-o", OUT, "-m", "maps", "-m", "nowhere", "KORVEL-6.1.0.TRC"},
                   {},
                   8,
                   NO_MAP,
                   std::nullopt,
                   {},
                   {"tracesym: cannot find map 'nowhere', named with -m" + because(ENOENT)}},
        MapRunCase{"a_directory_without_maps",
                   {"-o", OUT, "-m", "maps/old/", "-m", "empty", "KORVEL-6.1.0.TRC"},
                   [](FakeHost& host) {
                     // The directory holds a file, but not one ending in .MAP, so the failure is
                     // about names and not about an empty listing. The other directory, maps/old/,
                     // does have a map, which does not save the run.
                     host.add_directory("empty");
                     host.add_file("empty/KORVEL.TRC", "not a map\r\n");
                   },
                   8,
                   NO_MAP,
                   std::nullopt,
                   {},
                   {"tracesym: no map in the directory 'empty', named with -m: no file there has a name that ends in "
                    ".MAP"}},
        MapRunCase{"a_directory_that_cannot_be_listed",
                   {"-o", OUT, "-m", "locked", "KORVEL-6.1.0.TRC"},
                   [](FakeHost& host) { host.add_unlistable_directory("locked", EACCES); },
                   8,
                   NO_MAP,
                   std::nullopt,
                   {},
                   {"tracesym: cannot list the directory 'locked', named with -m" + because(EACCES)}},
        MapRunCase{"a_trace_that_does_not_open_comes_first",
                   {"-o", OUT, "-m", "maps", "missing.trc"},
                   {},
                   8,
                   testing_support::NO_TRACE_FILE,
                   std::nullopt,
                   {},
                   {"tracesym: cannot open trace file 'missing.trc'" + because(ENOENT)}}),
    [](const ::testing::TestParamInfo<MapRunCase>& c) { return std::string(c.param.label); });

// The list of open attempts is compared whole and in order, trace first and map second, so an
// extra look at any other file would fail the test.
TEST(MapRun, ANamedMapIsTheOnlyFileReadBesideTheTrace) {
  FakeHost host;
  builds(host);
  // This is the name the search without -m would find in the current directory. It is present so
  // that opening it would be possible, and would be noticed.
  host.add_file("KORVEL.MAP", testing_support::SMALL_MAP);
  const std::string map = map_of("6.1.0");
  const std::string trace = trace_of("6.1.0");
  const std::vector<std::string_view> arguments = {"-m", map, trace};
  const testing_support::InProcessRun run = testing_support::run_in_process(host, arguments);
  EXPECT_EQ(run.outcome.status, 0);
  // Neither KORVEL.MAP here nor the configuration is looked at.
  EXPECT_EQ(host.open_attempts(),
            (std::vector<FakeHost::OpenAttempt>{{trace_of("6.1.0"), true}, {map_of("6.1.0"), true}}));
}

// Choosing among maps reads the trace once to score them and again to rewrite it, but standard
// input can be read only once. The copy makes the second reading possible.
TEST(MapRun, StandardInputIsCopiedOnceIntoATemporaryFileThatTheChoiceAndThePassRead) {
  FakeHost host;
  builds(host);
  host.set_standard_input(fixture("builds/" + trace_of("6.1.0")));
  const std::vector<std::string_view> arguments = {"-m", "maps", "-o", OUT, "-"};
  const testing_support::InProcessRun run = testing_support::run_in_process(host, arguments);
  EXPECT_EQ(run.outcome.status, 0);
  // Standard input has no file name, so the messages say "standard input" where they would
  // otherwise name the trace.
  EXPECT_EQ(run.notes, (std::vector<std::string>{"tracesym: standard input: chose map 'maps/KORVEL-6.1.0.MAP' of 3: 3 "
                                                 "of 3 sections begin in _sdtcs; next best "
                                                 "'maps/KORVEL-6.0.3.MAP': 0 of 3"}));
  // Here the run succeeds, so the older output is replaced with the rewritten trace.
  EXPECT_EQ(host.contents(OUT), rewritten("6.1.0"));
  // Exactly one file, shared by the choice and the rewriting, not one for each.
  EXPECT_EQ(host.temporary_files_made(), 1u);
  EXPECT_EQ(host.open_files(), 0u) << "the temporary file is closed";

  // With one candidate nothing is read twice.
  FakeHost one;
  // A single named map needs no scoring, so the trace goes straight from standard input to the
  // output and no temporary file is made.
  builds(one);
  one.set_standard_input(fixture("builds/" + trace_of("6.1.0")));
  const std::string map = map_of("6.1.0");
  const std::vector<std::string_view> named = {"-m", map, "-"};
  EXPECT_EQ(testing_support::run_in_process(one, named).outcome.status, 0);
  EXPECT_EQ(one.temporary_files_made(), 0u);
  EXPECT_EQ(one.standard_output_file().written(), rewritten("6.1.0"));
}

TEST(MapRun, ATemporaryFileThatCannotBeMadeOrWrittenIsExplained) {
  // The first pass makes the creation of the file fail, the second lets it be created and makes
  // writing to it fail.
  for (const bool made : {false, true}) {
    FakeHost host;
    builds(host);
    host.set_standard_input(fixture("builds/" + trace_of("6.1.0")));
    if (made) {
      host.fail_temporary_writes();
    } else {
      host.fail_temporary_files(ENOSPC);
    }
    const std::vector<std::string_view> arguments = {"-m", "maps", "-"};
    const testing_support::InProcessRun run = testing_support::run_in_process(host, arguments);
    EXPECT_EQ(run.outcome.status, 8);
    EXPECT_EQ(run.outcome.message, NO_MAP);
    // Only the failure to create the file carries a system reason. The failed write is reported
    // without one, so the ending is left off when made is true.
    EXPECT_EQ(run.outcome.explanation,
              (std::vector<std::string>{"tracesym: cannot " + std::string(made ? "write" : "make") +
                                        " a temporary file in '/tmp' to hold standard input while its map is chosen" +
                                        (made ? "" : because(ENOSPC))}));
    // The map is chosen before any rewriting, so a failure at this point must leave standard
    // output empty.
    EXPECT_EQ(host.standard_output_file().written(), "");
    // Checked although the status is 8, unlike in the MapRun table: the temporary file must be
    // closed even when writing to it failed.
    EXPECT_EQ(host.open_files(), 0u);
  }
}

// One run with --which-map. The answer is the message, and the reasons for it are the notes; there
// is no column for rewritten text because such a run writes no trace.
struct WhichMapCase {
  const char* label;
  std::vector<std::string_view> arguments;
  std::function<void(FakeHost&)> scene;
  // Besides 0 and 8 this table has 2, for a command line that cannot be answered as it stands.
  int status;
  // On success this is the path of the map and a newline. For status 2 it is empty and the
  // explanation says what is missing.
  std::string message;
  std::vector<std::string> notes;
  std::vector<std::string> explanation;

  friend void PrintTo(const WhichMapCase& c, std::ostream* out) { *out << c.label; }
};

class WhichMap : public ::testing::TestWithParam<WhichMapCase> {};

TEST_P(WhichMap, PrintsThePathAndWhyAndWritesNothingElse) {
  const WhichMapCase& c = GetParam();
  FakeHost host;
  builds(host);
  if (c.scene) c.scene(host);
  const testing_support::InProcessRun run = testing_support::run_in_process(host, c.arguments);
  EXPECT_EQ(run.outcome.status, c.status);
  EXPECT_EQ(run.outcome.message, c.message);
  EXPECT_EQ(run.notes, c.notes);
  EXPECT_EQ(run.outcome.explanation, c.explanation);
  // The path comes back in the outcome's message, so the host's standard output must have received
  // nothing from the run.
  EXPECT_EQ(host.standard_output_file().written(), "");
  // No scene creates new.txt, so nullopt proves that the rows with "-o new.txt" did not even
  // create an empty file.
  EXPECT_EQ(host.contents("new.txt"), std::nullopt) << "no output file is opened or created";
  // Holds for the failed rows too, including the one whose trace does not open.
  EXPECT_EQ(host.open_files(), 0u);
}

// Puts a map where the search without -m looks first. builds() adds none in the current directory,
// so a row without this scene finds nothing there.
void map_here(FakeHost& host) { host.add_file("KORVEL.MAP", testing_support::SMALL_MAP); }

// The count belongs to SMALL_MAP and must change with it; the maps of the builds have 36 publics
// instead.
const std::string HERE = "tracesym: map file 'KORVEL.MAP' (in the current directory): 4 publics";

// The trace matters only when there is something to choose. With one map, named, found in a
// directory or found by the search, the trace may be absent or missing from the disk and the
// status is still 0. With three candidates, no trace gives status 2 and a hint to see the help,
// while a trace that does not open gives status 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, WhichMap,
    ::testing::Values(
        WhichMapCase{"the_choice_with_its_evidence",
                     {"--which-map", "-o", "new.txt", "-m", "maps", "KORVEL-6.1.0.TRC"},
                     {},
                     0,
                     map_of("6.1.0") + "\n",
                     {"tracesym: KORVEL-6.1.0.TRC: map 'maps/KORVEL-6.0.3.MAP': 36 publics: 0 of 3 sections begin in "
                      "_sdtcs",
                      "tracesym: KORVEL-6.1.0.TRC: map 'maps/KORVEL-6.1.0.MAP': 36 publics: 3 of 3 sections begin in "
                      "_sdtcs",
                      "tracesym: KORVEL-6.1.0.TRC: map 'maps/KORVEL-6.2.0.MAP': 36 publics, no _sdtcs: 0 of 3 "
                      "sections begin in _sdtcs",
                      chose("KORVEL-6.1.0.TRC", "6.1.0", 3, "6.0.3")},
                     {}},
        WhichMapCase{"a_named_map_without_a_trace",
                     {"--which-map", "-m", "maps/KORVEL-6.0.3.MAP"},
                     {},
                     0,
                     map_of("6.0.3") + "\n",
                     {"tracesym: map file 'maps/KORVEL-6.0.3.MAP' (named with -m): 36 publics"},
                     {}},
        WhichMapCase{"a_directory_of_one_map_without_a_trace",
                     {"--which-map", "-m", "maps/old"},
                     {},
                     0,
                     "maps/old/KORVEL-5.9.MAP\n",
                     {"tracesym: map file 'maps/old/KORVEL-5.9.MAP' (in the directory 'maps/old', named with -m): 36 "
                      "publics"},
                     {}},
        WhichMapCase{"the_search_with_a_trace_that_is_not_read",
                     {"--which-map", "missing.trc"},
                     map_here,
                     0,
                     "KORVEL.MAP\n",
                     {HERE},
                     {}},
        WhichMapCase{"alone_it_answers_with_the_search", {"--which-map"}, map_here, 0, "KORVEL.MAP\n", {HERE}, {}},
        WhichMapCase{"the_search_in_the_home",
                     {"--which-map"},
                     [](FakeHost& host) {
                       // The home is given with a drive and backslashes, but the path in the
                       // answer is /SRV/BIN/KORVEL.MAP, without the drive and with forward
                       // slashes. The note quotes KORVEL_HOME as it was set, so both spellings
                       // appear in one line.
                       host.set_environment({"KORVEL_HOME=C:\\SRV"});
                       host.add_file("C:\\SRV\\BIN\\KORVEL.MAP", testing_support::SMALL_MAP);
                     },
                     0,
                     "/SRV/BIN/KORVEL.MAP\n",
                     {"tracesym: map file '/SRV/BIN/KORVEL.MAP' (in the home directory; KORVEL_HOME is 'C:\\SRV', "
                      "from the environment): 4 publics"},
                     {}},
        WhichMapCase{"no_map_anywhere",
                     {"--which-map"},
                     {},
                     8,
                     NO_MAP,
                     {},
                     {"tracesym: cannot open map file 'KORVEL.MAP' in the current directory" + because(ENOENT),
                      "tracesym: no map looked for in the home directory: %KORVEL_HOME%\\BIN\\ does not expand: "
                      "CONFIG_FILE_MISSING (9241/1008): 'C:\\KORVEL6\\CONFIG.KOR', listed in CONFIG_FILES, was not "
                      "found; set MISSING_CONFIG_ERROR=FALSE to skip missing files",
                      "tracesym: to use a map, put KORVEL.MAP in the current directory, set KORVEL_HOME in the "
                      "environment to the directory that holds BIN\\KORVEL.MAP (now its lookup fails, as said above), "
                      "or name the map with -m PATH"}},
        WhichMapCase{"several_candidates_need_the_trace",
                     {"--which-map", "-o", "new.txt", "-m", "maps"},
                     {},
                     2,
                     "",
                     {},
                     {"tracesym: --which-map with 3 candidate maps needs the trace to choose by",
                      "Try 'tracesym --help' for more information."}},
        WhichMapCase{"several_candidates_and_a_trace_that_does_not_open",
                     {"--which-map", "-m", "maps", "missing.trc"},
                     {},
                     8,
                     testing_support::NO_TRACE_FILE,
                     {},
                     {"tracesym: cannot open trace file 'missing.trc'" + because(ENOENT)}}),
    [](const ::testing::TestParamInfo<WhichMapCase>& c) { return std::string(c.param.label); });

TEST(WhichMap, ChoosesForStandardInputAndAFileNamedLikeTheOptionIsATrace) {
  FakeHost host;
  builds(host);
  // With several candidates --which-map must read the trace in order to score them, and standard
  // input serves for that as a file does.
  host.set_standard_input(fixture("builds/" + trace_of("6.0.3")));
  const std::vector<std::string_view> arguments = {"--which-map", "-m", "maps", "-"};
  const testing_support::InProcessRun run = testing_support::run_in_process(host, arguments);
  EXPECT_EQ(run.outcome.status, 0);
  EXPECT_EQ(run.outcome.message, map_of("6.0.3") + "\n");
  // The figures of the candidates come before the choice, so the line to check is the last one.
  EXPECT_EQ(run.notes.back(), chose("standard input", "6.0.3", 3, "6.1.0"));

  // A second host, because this half depends on which files exist: no maps directory, just a map
  // in the current directory and a file with the option's own name.
  FakeHost named;
  map_here(named);
  // The file decides how the lone word is read. In the table the same arguments without such a
  // file print the path of the map; here the file exists, so it is taken as the trace and
  // rewritten.
  named.add_file("--which-map", testing_support::SMALL_TRACE);
  const std::vector<std::string_view> alone = {"--which-map"};
  const testing_support::InProcessRun rewritten_run = testing_support::run_in_process(named, alone);
  EXPECT_EQ(rewritten_run.outcome.status, 0);
  // An empty message shows that the run did not also answer the question of which map.
  EXPECT_EQ(rewritten_run.outcome.message, "");
  // The rewriting uses the map found in the current directory, since no -m was given.
  EXPECT_EQ(named.standard_output_file().written(), testing_support::SMALL_TRACE_REWRITTEN);
}

}  // namespace
