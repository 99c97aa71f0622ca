// Maps of several builds with the built binary: a map named with -m, the
// choice among candidates by the trace's evidence (from a file, from
// standard input, and through the threaded pass), and --which-map.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/tracesym_runner.h"
#include "tests/support/fixtures.h"

namespace {

using testing_support::NO_MAP;
using testing_support::ProcessRequest;
using testing_support::ProcessResult;
using testing_support::TracesymRun;

#ifdef _WIN32
constexpr const char* SEPARATOR = "\\";
// The equals sign is part of the constant, so appending a path gives a complete environment entry.
constexpr const char* TEMPORARY_DIRECTORY_VARIABLE = "TMP=";
#else
constexpr const char* SEPARATOR = "/";
constexpr const char* TEMPORARY_DIRECTORY_VARIABLE = "TMPDIR=";
#endif

// A candidate found in maps/, as this host joins the names.
std::string in_maps(const std::string& build) { return "maps" + std::string(SEPARATOR) + "KORVEL-" + build + ".MAP"; }
// A bare file name: the fixture copies the traces straight into the working directory, so it
// serves as an argument as it stands. Tests that read the fixture itself put "builds/" in front.
std::string trace_of(const std::string& build) { return "KORVEL-" + build + ".TRC"; }

class MapChoice : public ::testing::Test {
 protected:
  // The fixtures of three builds, copied as they lie.
  void SetUp() override {
    // Copies what lies inside builds, not the directory itself, so maps/ and the traces land at
    // the top of the test's directory. Without the recursive option the subdirectories, and with
    // them the maps, would stay behind.
    std::filesystem::copy(testing_support::fixtures_directory() / "builds", dir.path(),
                          std::filesystem::copy_options::recursive);
  }

  ProcessResult run(std::vector<std::string> arguments, std::vector<std::string> environment = {}) const {
    return dir.run(std::move(arguments), std::move(environment));
  }
  // The trace of a build rewritten with its own map named.
  std::string rewritten(const std::string& build) const {
    // Naming a single map file leaves nothing to choose, so the empty standard error also proves
    // that no choice line is printed. These checks are EXPECT because gtest's ASSERT macros cannot
    // stand in a function that returns a value; after a failure the output is still returned.
    const ProcessResult named = run({"-m", "maps/KORVEL-" + build + ".MAP", trace_of(build)});
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(named.standard_error, "");
    return named.standard_output;
  }
  std::string chose(const std::string& trace, const std::string& build, const std::string& next,
                    const std::string& sections = "3 of 3") const {
    // The total for the next best map is cut out of the sections text: in "3 of 3" the separator
    // is found at 1, so the text from 5 on, "3", gives "0 of 3". The helper therefore fits only
    // cases where the runner-up has no section in its favour.
    return "tracesym: " + trace + ": chose map '" + in_maps(build) + "' of 3: " + sections +
           " sections begin in _sdtcs; next best '" + in_maps(next) + "': 0 of " +
           sections.substr(sections.find(" of ") + 4) + "\n";
  }

  // gtest builds a new fixture object for each test, so files written by one test are not seen by
  // another.
  TracesymRun dir;
};

TEST_F(MapChoice, EachTraceGetsTheMapOfItsBuild) {
  // For either trace the two other candidates both score zero, and the one named as next best is
  // the one listed earlier.
  for (const auto& [build, next] : {std::pair{"6.0.3", "6.1.0"}, std::pair{"6.1.0", "6.0.3"}}) {
    const ProcessResult chosen = run({"-m", "maps", trace_of(build)});
    EXPECT_EQ(chosen.status, 0);
    EXPECT_EQ(chosen.standard_output, rewritten(build));
    EXPECT_EQ(chosen.standard_error, chose(trace_of(build), build, next));
  }
  // The names under the two maps differ, so the output shows the choice.
  EXPECT_NE(run({"-m", "maps/KORVEL-6.1.0.MAP", trace_of("6.0.3")}).standard_output, rewritten("6.0.3"));
}

// With -d the candidates are loaded once and each trace chooses its own:
// each output and each trace's lines are those of a run over it alone.
TEST_F(MapChoice, EachTraceOfARunOverSeveralChoosesItsMap) {
  // The 6.2.0 trace is the one without evidence; under --strict its warning alone turns the status
  // of the whole run into 1.
  const std::vector<std::string> builds = {"6.0.3", "6.1.0", "6.2.0"};
  std::vector<std::string> arguments = {"--strict", "-m", "maps", "-d", "out"};
  for (const std::string& build : builds) arguments.push_back(trace_of(build));
  const ProcessResult batch = run(arguments, {"TRACESYM_THREADS=3"});
  EXPECT_EQ(batch.status, 1) << "the 6.2.0 trace has no evidence";
  for (const std::string& build : builds) {
    // The same output name is reused for each build, so it must be read back before the next turn
    // of the loop.
    const ProcessResult alone = run({"--strict", "-m", "maps", "-o", "alone.out", trace_of(build)});
    EXPECT_EQ(dir.read("out/" + trace_of(build)), dir.read("alone.out")) << build;
    std::string lines_of_trace;
    // Cuts standard error into lines, each with its newline kept, so that the lines gathered for a
    // trace can be compared byte for byte with the run over it alone.
    for (std::size_t start = 0; start < batch.standard_error.size();) {
      const std::size_t end = batch.standard_error.find('\n', start) + 1;
      const std::string line = batch.standard_error.substr(start, end - start);
      // Picking lines by their prefix lets the lines of different traces come in any order among
      // each other, while the order within one trace still has to match.
      if (line.starts_with("tracesym: " + trace_of(build) + ":")) lines_of_trace += line;
      start = end;
    }
    EXPECT_EQ(lines_of_trace, alone.standard_error) << build;
  }
}

TEST_F(MapChoice, ATraceWithoutEvidenceIsWarnedAboutAndStrictSaysSo) {
  const ProcessResult result = run({"--strict", "-o", "out", "-m", "maps", trace_of("6.2.0")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.standard_output, "");
  // Only the start is compared, which leaves whatever --strict adds after the warning unchecked.
  EXPECT_TRUE(result.standard_error.starts_with("tracesym: KORVEL-6.2.0.TRC: warning: chose map '" + in_maps("6.0.3") +
                                                "' of 3 as the first given, without evidence: none of the 2 sections "
                                                "begins in _sdtcs under it or under '" +
                                                in_maps("6.1.0") + "' and '" + in_maps("6.2.0") + "'\n"))
      << result.standard_error;
  // Falling back to the first map still yields a full rewrite, the same as when that map is named
  // outright.
  EXPECT_EQ(dir.read("out"), run({"-m", "maps/KORVEL-6.0.3.MAP", trace_of("6.2.0")}).standard_output);
}

TEST_F(MapChoice, StandardInputIsChosenForAndNoTemporaryFileStays) {
  // Starts empty and is handed to this one process, so anything found in it afterwards was left by
  // the run.
  std::filesystem::create_directory(dir.path() / "tmp");
  ProcessRequest request;
  request.arguments = {"-m", "maps", "-"};
  request.standard_input = testing_support::fixture("builds/" + trace_of("6.1.0"));
  request.environment = {TEMPORARY_DIRECTORY_VARIABLE + (dir.path() / "tmp").string() + SEPARATOR};
  const ProcessResult result = dir.run_request(request);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.standard_output, rewritten("6.1.0"));
  // Messages call the input "standard input" where a trace file would have its name.
  EXPECT_EQ(result.standard_error, chose("standard input", "6.1.0", "6.0.3"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "tmp"));
}

#ifndef _WIN32
TEST_F(MapChoice, ATemporaryFileThatCannotBeMadeIsExplained) {
  ProcessRequest request;
  request.arguments = {"-m", "maps", "-"};
  request.standard_input = testing_support::fixture("builds/" + trace_of("6.1.0"));
  // This directory is not created, so making the file in it fails with the system's "No such file
  // or directory" text that the message must end in.
  request.environment = {"TMPDIR=" + (dir.path() / "nowhere").string()};
  const ProcessResult result = dir.run_request(request);
  EXPECT_EQ(result.status, 8);
  EXPECT_EQ(result.standard_output, NO_MAP);
  EXPECT_EQ(result.standard_error, "tracesym: cannot make a temporary file in '" + (dir.path() / "nowhere").string() +
                                       "' to hold standard input while its map is chosen: No such file or directory\n");
}
#endif

// Sections enough for a trace past the threshold of the threaded pass.
TEST_F(MapChoice, ALargeTraceGoesThroughTheThreadedPassWithTheMapChosen) {
  const std::string trace = testing_support::fixture("builds/" + trace_of("6.1.0"));
  // Splits the trace into a head, the run of sections and a tail from "End of dump." on, so that
  // the middle can be repeated while head and tail occur once.
  const std::size_t first = trace.find("Call Stack Trace");
  const std::size_t last = trace.find("End of dump.");
  const std::string sections = trace.substr(first, last - first);
  std::string large = trace.substr(0, first);
  std::size_t count = 0;
  // Appends whole copies until the text reaches 9 MiB (9437184 bytes). Each copy brings the
  // fixture's three sections, so two copies would count 6 and the expected message would say "6 of
  // 6".
  for (; large.size() < (std::size_t{9} << 20); count += 3) large += sections;
  large += trace.substr(last);
  dir.write("large.trc", large);
  const ProcessResult threaded = run({"-m", "maps", "-o", "threaded.out", "large.trc"}, {"TRACESYM_THREADS=3"});
  EXPECT_EQ(threaded.status, 0);
  const std::string counted = std::to_string(count) + " of " + std::to_string(count);
  EXPECT_EQ(threaded.standard_error, chose("large.trc", "6.1.0", "6.0.3", counted));
  // The reference run names the map and uses one thread, so neither the choice nor the threading
  // can affect it.
  const ProcessResult single =
      run({"-m", "maps/KORVEL-6.1.0.MAP", "-o", "single.out", "large.trc"}, {"TRACESYM_THREADS=1"});
  EXPECT_EQ(single.status, 0);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both outputs, megabytes each, on a
  // mismatch.
  EXPECT_TRUE(dir.read("threaded.out") == dir.read("single.out"));
}

TEST_F(MapChoice, WhichMapPrintsThePathAndWhyAndOpensNoOutput) {
  const ProcessResult chosen = run({"--which-map", "-o", "new.out", "-m", "maps", trace_of("6.1.0")});
  EXPECT_EQ(chosen.status, 0);
  EXPECT_EQ(chosen.standard_output, in_maps("6.1.0") + "\n");
  // The path goes to standard output alone, while the reasons go to standard error: one line for
  // each candidate in listing order, then the usual choice line.
  EXPECT_EQ(chosen.standard_error, "tracesym: KORVEL-6.1.0.TRC: map '" + in_maps("6.0.3") +
                                       "': 36 publics: 0 of 3 sections begin in _sdtcs\n"
                                       "tracesym: KORVEL-6.1.0.TRC: map '" +
                                       in_maps("6.1.0") +
                                       "': 36 publics: 3 of 3 sections begin in _sdtcs\n"
                                       "tracesym: KORVEL-6.1.0.TRC: map '" +
                                       in_maps("6.2.0") +
                                       "': 36 publics, no _sdtcs: 0 of 3 sections begin in _sdtcs\n" +
                                       chose(trace_of("6.1.0"), "6.1.0", "6.0.3"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "new.out"));

  // A directory with a single map needs no trace to choose by. The path is printed with the slash
  // as typed and the host's separator before the file name.
  const ProcessResult one = run({"--which-map", "-m", "maps/old"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.standard_output, "maps/old" + std::string(SEPARATOR) + "KORVEL-5.9.MAP\n");

  // Three candidates also shows that maps/old, which lies inside maps, is not searched. Without a
  // trace this is a usage error, status 2, not a map failure.
  const ProcessResult several = run({"--which-map", "-m", "maps"});
  EXPECT_EQ(several.status, 2);
  EXPECT_EQ(several.standard_output, "");
  EXPECT_EQ(several.standard_error,
            "tracesym: --which-map with 3 candidate maps needs the trace to choose by\n"
            "Try 'tracesym --help' for more information.\n");

  // Written only now, because the last run gives no -m and must find this map in the working
  // directory.
  dir.write("KORVEL.MAP", testing_support::fixture("builds/maps/KORVEL-6.0.3.MAP"));
  const ProcessResult alone = run({"--which-map"});
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.standard_output, "KORVEL.MAP\n");
  EXPECT_EQ(alone.standard_error, "tracesym: map file 'KORVEL.MAP' (in the current directory): 36 publics\n");
}

TEST_F(MapChoice, WhatDoesNotGiveAMapEndsTheRunAsAMapFailure) {
  // An output that already has content shows whether a failing run truncates it; both runs below
  // name it with -o.
  dir.write("out", "kept");
  const ProcessResult missing = run({"-o", "out", "-m", "nowhere", trace_of("6.1.0")});
  EXPECT_EQ(missing.status, 8);
  EXPECT_EQ(missing.standard_output, NO_MAP);
  EXPECT_TRUE(missing.standard_error.starts_with("tracesym: cannot find map 'nowhere', named with -m: "))
      << missing.standard_error;
  // The first -m does lead to a map, yet the second, which gives none, still ends the run. The
  // working directory holds maps only in subdirectories, which do not count.
  const ProcessResult empty = run({"-o", "out", "-m", "maps/old", "-m", ".", trace_of("6.1.0")});
  EXPECT_EQ(empty.status, 8);
  EXPECT_EQ(empty.standard_error,
            "tracesym: no map in the directory '.', named with -m: no file there has a name that ends in .MAP\n");
  EXPECT_EQ(dir.read("out"), "kept");
}

}  // namespace
