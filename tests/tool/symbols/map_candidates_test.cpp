// The candidates of -m paths over the fake host, and the rule that chooses
// among loaded candidates by their figures.
#include "tool/symbols/map_candidates.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_host.h"
#include "tests/support/small_run.h"
#include "tool/symbols/map_choice.h"

namespace {

using testing_support::FakeHost;

// maps/ holds maps in every letter case of the extension, other files, a
// subdirectory with a map of its own and a directory named like a map.
void maps_directory(FakeHost& host) {
  // The parent is added before the files and subdirectories under it, and the expected lists in
  // the cases below depend on exactly this tree.
  host.add_directory("maps");
  // Of these names a search of maps must take A.MAP, C.Map and b.map. MAP has no dot, x.MAP.old
  // ends in something else, and D.MAP lies one level down, which shows that subdirectories are not
  // entered.
  for (const char* name : {"maps/b.map", "maps/A.MAP", "maps/C.Map", "maps/notes.txt", "maps/MAP", "maps/x.MAP.old",
                           "maps/sub/D.MAP", "single.map"}) {
    host.add_file(name, testing_support::SMALL_MAP);
  }
  host.add_directory("maps/sub");
  // Its name passes for a map, but it is a directory, so the expected candidates of maps leave it
  // out.
  host.add_directory("maps/DIR.MAP");
  host.add_directory("empty");
  host.add_file("empty/README", "no maps here");
  host.add_unlistable_directory("locked", EACCES);
}

// The label becomes part of the test's name, so it must hold letters, digits and underscores
// alone. The list of candidates need not be as long as that of paths: a directory can add several
// names or none.
struct CandidateCase {
  const char* label;
  std::vector<std::string> paths;
  std::vector<std::string> candidates;
  std::vector<tool::MapPathProblem> problems;  // one for each path
};

// GoogleTest finds this overload through the argument's namespace and prints the label in its
// messages, where it would otherwise dump the bytes of the struct.
void PrintTo(const CandidateCase& c, std::ostream* out) { *out << c.label; }

class FindMapCandidates : public ::testing::TestWithParam<CandidateCase> {};

// Compares both results of the search as whole lists, so order and length count: the candidates in
// the order they are to be tried, and one problem for each path given, NONE included.
TEST_P(FindMapCandidates, GivesTheCandidatesInOrder) {
  const CandidateCase& c = GetParam();
  FakeHost host;
  maps_directory(host);
  const tool::MapCandidates found = tool::find_map_candidates(host, c.paths);
  std::vector<std::string> paths;
  for (const tool::MapCandidate& candidate : found.candidates) paths.push_back(candidate.host_path);
  EXPECT_EQ(paths, c.candidates);
  std::vector<tool::MapPathProblem> problems;
  for (const tool::MapPath& path : found.paths) problems.push_back(path.problem);
  EXPECT_EQ(problems, c.problems);
  // One bad path makes the whole result unusable, even where other paths gave candidates:
  // "single.map" with "missing" still lists single.map, yet usable() is false.
  const bool fine = std::all_of(c.problems.begin(), c.problems.end(),
                                [](tool::MapPathProblem problem) { return problem == tool::MapPathProblem::NONE; });
  EXPECT_EQ(found.usable(), fine);
  EXPECT_TRUE(host.open_attempts().empty()) << "finding candidates opens none of them";
}

using P = tool::MapPathProblem;
// Byte order puts capitals before small letters, so b.map (0x62) comes after C.Map (0x43). The
// extension matters just for names found in a directory: maps/notes.txt given by itself is taken
// as it is. A slash at the end of a directory is not doubled in the candidates' paths.
INSTANTIATE_TEST_SUITE_P(
    Paths, FindMapCandidates,
    ::testing::Values(
        CandidateCase{"a_file_as_it_is", {"single.map"}, {"single.map"}, {P::NONE}},
        CandidateCase{"a_file_of_any_name", {"maps/notes.txt"}, {"maps/notes.txt"}, {P::NONE}},
        CandidateCase{"a_directory_in_byte_order_every_case_of_the_extension",
                      {"maps"},
                      {"maps/A.MAP", "maps/C.Map", "maps/b.map"},
                      {P::NONE}},
        CandidateCase{
            "a_directory_written_with_its_slash", {"maps/"}, {"maps/A.MAP", "maps/C.Map", "maps/b.map"}, {P::NONE}},
        CandidateCase{"several_add_up_in_the_order_given",
                      {"single.map", "maps/sub", "maps"},
                      {"single.map", "maps/sub/D.MAP", "maps/A.MAP", "maps/C.Map", "maps/b.map"},
                      {P::NONE, P::NONE, P::NONE}},
        CandidateCase{"a_path_that_names_nothing", {"single.map", "missing"}, {"single.map"}, {P::NONE, P::NOT_FOUND}},
        CandidateCase{"a_directory_without_maps", {"empty"}, {}, {P::NO_MAP_IN_DIRECTORY}},
        CandidateCase{
            "a_directory_that_cannot_be_listed", {"locked", "maps/sub"}, {"maps/sub/D.MAP"}, {P::NOT_LISTED, P::NONE}}),
    [](const ::testing::TestParamInfo<CandidateCase>& c) { return std::string(c.param.label); });

// A candidate named directly has no directory, while one found by listing keeps the path it was
// found under. The entries of found.paths follow the paths given, so index 2 is "missing" and
// index 3 is "locked", though neither gave a candidate.
TEST(FindMapCandidates, KeepsTheDirectoryOfEachAndTheHostsErrors) {
  FakeHost host;
  maps_directory(host);
  const std::vector<std::string> paths = {"single.map", "maps/sub", "missing", "locked"};
  const tool::MapCandidates found = tool::find_map_candidates(host, paths);
  // An ASSERT, because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(found.candidates.size(), 2u);
  EXPECT_EQ(found.candidates[0].directory, std::nullopt);
  EXPECT_EQ(found.candidates[1].directory, "maps/sub");
  EXPECT_EQ(found.paths[2].error, ENOENT);
  EXPECT_EQ(found.paths[3].error, EACCES);
  // A directory that cannot be listed is still reported as one, which tells it apart from a path
  // that names nothing.
  EXPECT_TRUE(found.paths[3].is_directory);
}

TEST(HasMapExtension, AnyLetterCaseAtTheEndOnly) {
  for (const char* name : {"A.MAP", "a.map", "K.mAp", ".MAP", "KORVEL-6.1.0.MAP"})
    EXPECT_TRUE(tool::has_map_extension(name)) << name;
  // The byte 0xC1 is the letter A (0x41) with its top bit set, so a case fold that masks off too
  // many bits would accept the last name.
  for (const char* name : {"MAP", "A.MAPS", "A.MAP.OLD", "AMAP", "A.MA", "", "A.M\xC1P"}) {
    EXPECT_FALSE(tool::has_map_extension(name)) << name;
  }
}

// All three loads go into the same table, in this order on purpose: the good map fills it with
// five slots, so the empty table after the bad one proves that a failed load drops what was there
// before.
TEST(LoadCandidate, ANameThatDoesNotOpenOrHoldsNoListing) {
  FakeHost host;
  host.add_file("good.map", testing_support::SMALL_MAP);
  host.add_file("bad.map", "no listing\r\n");
  host.add_unopenable_file("locked.map", EACCES);
  tool::SymbolTable table;
  EXPECT_TRUE(tool::load_candidate(table, host, {"good.map", std::nullopt}).loaded());
  EXPECT_EQ(table.slots().size(), 5u);
  const tool::CandidateLoad bad = tool::load_candidate(table, host, {"bad.map", std::nullopt});
  EXPECT_FALSE(bad.loaded());
  EXPECT_EQ(bad.load.status, tool::MapLoadStatus::NO_LISTING);
  EXPECT_TRUE(table.slots().empty());
  // A file that does not open reports the host's error in open_error, while one that opens without
  // a listing reports it in load.status; loaded() is false for both.
  const tool::CandidateLoad locked = tool::load_candidate(table, host, {"locked.map", std::nullopt});
  EXPECT_EQ(locked.open_error, EACCES);
  EXPECT_FALSE(locked.loaded());
  EXPECT_EQ(host.open_files(), 0u);
}

// Candidates by their figures: sections in _sdtcs, or nothing when it did
// not load.
tool::MapChoice choice_of(std::uint64_t sections, const std::vector<std::optional<std::uint64_t>>& figures) {
  // Builds the evidence by hand, so that the rule is tested without any file or table. The
  // candidates keep the order of the figures, and the indexes in the results refer to that order.
  tool::MapChoice choice;
  choice.sections = sections;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    tool::CandidateEvidence evidence;
    evidence.candidate.host_path = "m" + std::to_string(i);
    if (figures[i]) {
      evidence.load.load.status = tool::MapLoadStatus::LOADED;
      evidence.in_anchor = *figures[i];
    } else {
      // An open error is enough to make the candidate count as not loaded; its in_anchor is left
      // alone.
      evidence.load.open_error = ENOENT;
    }
    choice.candidates.push_back(evidence);
  }
  // Fills in chosen, next_best and tied from the figures set above.
  tool::decide(choice);
  return choice;
}

// The indexes count from 0 into figures, unloaded candidates included. tied holds the others that
// equal the chosen one, without the chosen one itself.
struct DecideCase {
  const char* label;
  std::uint64_t sections;
  std::vector<std::optional<std::uint64_t>> figures;
  std::optional<std::size_t> chosen;
  std::optional<std::size_t> next_best;
  std::vector<std::size_t> tied;
  bool doubtful;
};

void PrintTo(const DecideCase& c, std::ostream* out) { *out << c.label; }

class Decide : public ::testing::TestWithParam<DecideCase> {};

TEST_P(Decide, KeepsTheMostSectionsInTheAnchorAndTheFirstAmongEquals) {
  const DecideCase& c = GetParam();
  const tool::MapChoice choice = choice_of(c.sections, c.figures);
  EXPECT_EQ(choice.chosen, c.chosen);
  EXPECT_EQ(choice.next_best, c.next_best);
  EXPECT_EQ(choice.tied, c.tied);
  EXPECT_EQ(choice.doubtful(), c.doubtful);
}

const std::optional<std::uint64_t> UNLOADED;
// With {5, 9, 9, 9} index 1 wins as the first of the nines, 2 is next best, and 2 and 3 are tied,
// which makes the choice doubtful. A figure of 0 for the chosen one is doubtful even without a
// rival, but 4 of 12 against zeros is not. When nothing loads there is no choice to doubt.
INSTANTIATE_TEST_SUITE_P(
    Figures, Decide,
    ::testing::Values(DecideCase{"the_most", 12, {0, 12, 3}, 1, 2, {}, false},
                      DecideCase{"the_first_of_equals", 12, {5, 9, 9, 9}, 1, 2, {2, 3}, true},
                      DecideCase{"a_partial_fit_alone", 12, {0, 4, 0}, 1, 0, {}, false},
                      DecideCase{"no_evidence_at_all", 12, {0, 0, 0}, 0, 1, {1, 2}, true},
                      DecideCase{"no_sections", 0, {0, 0}, 0, 1, {1}, true},
                      DecideCase{"unloaded_ones_are_passed_over", 12, {UNLOADED, 0, UNLOADED, 7}, 3, 1, {}, false},
                      DecideCase{"the_only_one_that_loads", 12, {UNLOADED, 12}, 1, std::nullopt, {}, false},
                      DecideCase{"the_only_one_without_evidence", 12, {0, UNLOADED}, 0, std::nullopt, {}, true},
                      DecideCase{"none_loads", 12, {UNLOADED, UNLOADED}, std::nullopt, std::nullopt, {}, false}),
    [](const ::testing::TestParamInfo<DecideCase>& c) { return std::string(c.param.label); });

}  // namespace
