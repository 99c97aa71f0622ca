/*
 * Exercises first-match and all-matches lookups from two sides. The earlier tests go through the
 * public calls over the fake host, so lines come from the environment, a configuration file and
 * the built-in defaults; the later ones hand the engine three scripted sources and count its read
 * and close calls. All-matches results stay in a list shared by the lookup, next-result and
 * release calls, so the order of those calls matters, and the fixture releases what a test leaves
 * behind. The scripts are global because a source receives no pointer to the test, and they have
 * to be reset before each use.
 */
#include "config/config_lookup.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "tests/config/config_fixture.h"

namespace {

using config::ConfigEntry;
using config::ConfigStatus;
using config_testing::all_zero;
using config_testing::ConfigTest;
using config_testing::describe;
using config_testing::lookup_error;

using ConfigLookup = ConfigTest;

TEST_F(ConfigLookup, EnvironmentHidesTheDefault) {
  EXPECT_EQ(first_value("KORVEL_HOME"), "C:\\KORVEL6");
  set_environment({"KORVEL_HOME=C:\\X"});
  // The environment answers before the file source is asked, so it does not matter that the new
  // home has no CONFIG.KOR.
  EXPECT_EQ(first_value("KORVEL_HOME"), "C:\\X");
}

TEST_F(ConfigLookup, AbbreviatedRequestFindsTheDefaultWithTheCurrentDrive) {
  host_.set_current_drive(4);
  // The default file list follows the current drive, 4 being D:. Without a file there the lookup
  // would fail as missing before it reached the defaults.
  host_.add_file("D:\\KORVEL6\\CONFIG.KOR", "");
  ConfigStatus status{};
  ConfigEntry entry{};
  EXPECT_EQ(config::config_lookup_first(status, "", "", "KORVEL_HOM", entry), 1);
  // The entry carries the full name and not the shortened one that was asked for, and the drive
  // letter has been filled in.
  EXPECT_EQ(describe(entry), "||KORVEL_HOME|D:\\KORVEL6");
  EXPECT_EQ(status.code, 0);
}

// A requested name, one environment line and whether that line must answer the request.
struct NameCase {
  const char* request;
  const char* line;
  bool matches;
  friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.request << " / " << c.line; }
};

class LookupNames : public ConfigTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(LookupNames, MatchAbbreviationsDownToTheRowMinimum) {
  const NameCase& c = GetParam();
  set_environment({c.line});
  ConfigStatus status{};
  ConfigEntry entry{};
  const auto found = config::config_lookup_first(status, "", "", c.request, entry);
  // Finding something is not enough: when the line does not match, the default KORVEL_HOME can
  // still answer with C:\KORVEL6. The value C:\K6 occurs only in the line under test.
  const bool from_line = found == 1 && std::string(config::text_of(entry.value)) == "C:\\K6";
  EXPECT_EQ(from_line, c.matches);
  EXPECT_EQ(status.code, 0);
}

// KORVEL_H is long enough to stand for KORVEL_HOME, KORVEL_ is too short and KORVEL_HOMEX runs
// past the name. KORVEL_DB shortens KORVEL_DBS while KORVEL_DE departs from it. MYVAR has to match
// whole, in either case of letters, and a star takes whatever name comes.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupNames,
    ::testing::Values(NameCase{"KORVEL_HOM", "korvel_h = C:\\K6", true},
                      NameCase{"KORVEL_HOM", "KORVEL_HOME = C:\\K6", true},
                      NameCase{"KORVEL_HOM", "KORVEL_ = C:\\K6", false},
                      NameCase{"KORVEL_HOM", "KORVEL_HOMEX = C:\\K6", false},
                      NameCase{"korvel_home", "KORVEL_HO=C:\\K6", true}, NameCase{"KORVEL_D", "KORVEL_DB=C:\\K6", true},
                      NameCase{"KORVEL_D", "KORVEL_DE=C:\\K6", false}, NameCase{"MYVAR", "myvar=C:\\K6", true},
                      NameCase{"MYVAR", "MYVAR=C:\\K6", true}, NameCase{"MYVAR", "MYVA=C:\\K6", false},
                      NameCase{"MYVA", "MYVAR=C:\\K6", false}, NameCase{"*", "ANYTHING=C:\\K6", true}));

// The two qualifiers of a request and the values it must find, in the order in which the sources
// deliver them.
struct QualifierCase {
  const char* qualifier1;
  const char* qualifier2;
  std::vector<std::string> found;  // values, in order
  friend void PrintTo(const QualifierCase& c, std::ostream* out) {
    *out << "\"" << c.qualifier1 << "\" \"" << c.qualifier2 << "\"";
  }
};

class LookupQualifiers : public ConfigTest, public ::testing::WithParamInterface<QualifierCase> {};

TEST_P(LookupQualifiers, EmptyMatchesOnlyNoQualifierAndStarMatchesAny) {
  const QualifierCase& c = GetParam();
  set_environment({"NODE1 KORVEL_HOME = C:\\K6", "node1 node2 KORVEL_HOME = C:\\K7", "KORVEL_HOME = C:\\K8"});
  // The unqualified line makes C:\K8 the home, and an all-matches lookup reads the files to the
  // end, so this file has to exist.
  host_.add_file("C:\\K8\\CONFIG.KOR", "");
  ConfigStatus status{};
  const auto entries = all_entries(c.qualifier1, c.qualifier2, "KORVEL_HOME", status);
  std::vector<std::string> values;
  // An entry is described as "q1|q2|name|value" and none of these values holds a bar, so the last
  // one marks where the value starts.
  for (const auto& entry : entries) values.push_back(entry.substr(entry.rfind('|') + 1));
  EXPECT_EQ(values, c.found);
  EXPECT_EQ(status.code, 0);
}

// With "*" and an empty second qualifier the C:\K7 line is left out, because it has a second
// qualifier. NODE2 finds nothing, as it occurs only in second place. The default home does not
// show beside C:\K8, which has the same empty pair and comes first.
INSTANTIATE_TEST_SUITE_P(Cases, LookupQualifiers,
                         ::testing::Values(QualifierCase{"", "", {"C:\\K8"}}, QualifierCase{"node1", "", {"C:\\K6"}},
                                           QualifierCase{"NODE1", "NODE2", {"C:\\K7"}},
                                           QualifierCase{"NODE1", "*", {"C:\\K6", "C:\\K7"}},
                                           QualifierCase{"*", "", {"C:\\K6", "C:\\K8"}},
                                           QualifierCase{"*", "*", {"C:\\K6", "C:\\K7", "C:\\K8"}},
                                           QualifierCase{"NODE2", "*", {}}));

TEST_F(ConfigLookup, RequestNameOf25IsReadAndOf26IsRefused) {
  const std::string name_25(25, 'N');
  set_environment({name_25.substr(0, 24) + "=x"});
  // A name of 25 characters is accepted without an error. It finds nothing, since the variable has
  // only the first 24 of them.
  EXPECT_EQ(first_value(name_25), "-");
  ConfigStatus status{};
  ConfigEntry entry{};
  // A byte set beforehand proves that a refused lookup clears the entry and does not just leave it
  // alone.
  entry.value[0] = 'x';
  EXPECT_EQ(config::config_lookup_first(status, "", "", name_25 + "N", entry), 0);
  EXPECT_EQ(status, lookup_error(config::NAME_TOO_LONG));
  EXPECT_TRUE(all_zero(entry));
}

TEST_F(ConfigLookup, AllMatchesKeepsOneEntryPerQualifierPair) {
  // The first two lines have the same empty qualifier pair, so C:\X wins and D:\Y is dropped, as
  // is the default. NODE1 makes a different pair and is kept.
  set_environment({"KORVEL_HOME=C:\\X", "KORVEL_HOME = D:\\Y", "NODE1 KORVEL_HOME = E:\\Z"});
  host_.add_file("C:\\X\\CONFIG.KOR", "");
  ConfigStatus status{};
  EXPECT_EQ(all_entries("*", "*", "KORVEL_HOME", status),
            (std::vector<std::string>{"||KORVEL_HOME|C:\\X", "NODE1||KORVEL_HOME|E:\\Z"}));
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(ledger_.allocated, 1);  // the first entry lives in the head
}

TEST_F(ConfigLookup, AllMatchesComparesAbbreviationsInTheirFirstCharacters) {
  set_environment({"KORVEL_H=C:\\X", "korvel_hom=C:\\Y"});
  // KORVEL_H is enough to set the home, so the default file list already points to C:\X.
  host_.add_file("C:\\X\\CONFIG.KOR", "");
  ConfigStatus status{};
  // Both variables shorten the one name asked for and count as the same entry, so only the first
  // is kept.
  EXPECT_EQ(all_entries("", "", "KORVEL_HOME", status), (std::vector<std::string>{"||KORVEL_H|C:\\X"}));
  // With the name "*" names are compared whole: the abbreviation and the
  // default are two entries.
  const auto everything = all_entries("", "", "*", status);
  EXPECT_EQ(status.code, 0);
  EXPECT_NE(std::find(everything.begin(), everything.end(), "||KORVEL_H|C:\\X"), everything.end());
  EXPECT_NE(std::find(everything.begin(), everything.end(), "||KORVEL_HOME|C:\\KORVEL6"), everything.end());
  EXPECT_NE(std::find(everything.begin(), everything.end(), "||korvel_hom|C:\\Y"), everything.end());
  // 2 from the environment, 21 defaults with a value.
  EXPECT_EQ(everything.size(), 23u);
}

TEST_F(ConfigLookup, AllMatchesThatFindsNothing) {
  ConfigStatus status{};
  ConfigEntry entry{};
  entry.name[0] = 'x';
  // Finding nothing is no error: the count is 0, the status stays clear, the entry is zeroed and
  // there is nothing to walk afterwards.
  EXPECT_EQ(config::config_lookup_all(status, "", "", "NOSUCH", entry, ledger_.allocate(), ledger_.release()), 0);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(all_zero(entry));
  EXPECT_EQ(config::config_next_result(entry), 0);
}

TEST_F(ConfigLookup, MalformedLinesAreSkippedWithoutError) {
  // In order: a blank line, one without an equals sign, a name of 30 characters and a line with
  // one word too many before the sign. The search has to pass all four to reach TARGET.
  set_environment({"   ", "NO EQUALS SIGN HERE", std::string(30, 'A') + "=x", "A B C D = x", "TARGET = found"});
  EXPECT_EQ(first_value("TARGET"), "found");
}

TEST_F(ConfigLookup, ErrorOfALineCountsOnlyWhenTheLineMatches) {
  std::string too_long_tio = "KORVEL_TIO=";
  // The line comes to 341 characters, 11 for the name and sign and 330 for the value, more than a
  // line may have. It arrives cut, with an error attached.
  too_long_tio.append(330, 'x');
  std::string other = "OTHER=";
  other.append(300, 'y');
  set_environment({too_long_tio, other});
  // Neither line is UTILITY_MSG's: the cut KORVEL_TIO line's error is
  // dropped, and the OTHER line, 306 characters, fits but its value does not.
  EXPECT_EQ(first_value("UTILITY_MSG"), "%KORVEL_HOME%\\%KORVEL_DBS%");
  EXPECT_EQ(first_value("KORVEL_TIO", lookup_error(config::ENVIRONMENT_LINE_TOO_LONG)), "-");
  EXPECT_EQ(first_value("OTHER", lookup_error(config::VALUE_TOO_LONG)), "-");
}

TEST_F(ConfigLookup, FailedAllMatchesGivesItsNodesBackAndDeliversNothing) {
  // NODE1 goes into the list head and NODE2 into an allocated node; the 300 characters of NODE3
  // then fail the lookup with both already stored.
  set_environment({"NODE1 KORVEL_HOME=a", "NODE2 KORVEL_HOME=b", "NODE3 KORVEL_HOME=" + std::string(300, 'c')});
  ConfigStatus status{};
  EXPECT_TRUE(all_entries("*", "", "KORVEL_HOME", status).empty());
  EXPECT_EQ(status, lookup_error(config::VALUE_TOO_LONG));
  EXPECT_EQ(ledger_.allocated, 1);
  // The engine has given the node back itself, before the fixture's destructor releases whatever
  // is left.
  EXPECT_EQ(ledger_.released, 1);
}

TEST_F(ConfigLookup, AllocationFailureLeavesTheListLinkedForTheCaller) {
  set_environment({"NODE1 KORVEL_HOME=a", "NODE2 KORVEL_HOME=b", "NODE3 KORVEL_HOME=c"});
  // NODE1 needs no node, NODE2 gets the one allocation allowed and NODE3 is refused.
  ledger_.fail_after = 1;
  ConfigStatus status{};
  ConfigEntry entry{};
  EXPECT_EQ(config::config_lookup_all(status, "*", "", "KORVEL_HOME", entry, ledger_.allocate(), ledger_.release()), 0);
  EXPECT_EQ(status, lookup_error(config::OUT_OF_MEMORY));
  EXPECT_TRUE(all_zero(entry));
  // The node of NODE2 is still linked, but the walk must not deliver it. Unlike after a value that
  // is too long, the caller has to release it, and the count below confirms that one node was
  // waiting.
  EXPECT_EQ(config::config_next_result(entry), 0);
  config::config_release_results(ledger_.release());
  EXPECT_EQ(ledger_.released, 1);
}

TEST_F(ConfigLookup, AllMatchesWithoutCallbacksHasRoomForOneEntryOnly) {
  set_environment({"NODE1 MYVAR=a", "NODE2 MYVAR=b"});
  ConfigStatus status{};
  ConfigEntry entry{};
  // Without an allocator there is only the list head, so the second match cannot be stored and the
  // whole lookup fails. Narrowed to NODE2, the same request has a single match and succeeds.
  EXPECT_EQ(config::config_lookup_all(status, "*", "", "MYVAR", entry, nullptr, nullptr), 0);
  EXPECT_EQ(status, lookup_error(config::OUT_OF_MEMORY));
  EXPECT_EQ(config::config_lookup_all(status, "NODE2", "", "MYVAR", entry, nullptr, nullptr), 1);
  EXPECT_EQ(describe(entry), "NODE2||MYVAR|b");
}

TEST_F(ConfigLookup, ResultListLifecycle) {
  set_environment({"NODE1 MYVAR=a", "NODE2 MYVAR=b", "NODE3 MYVAR=c"});
  ConfigStatus status{};
  ConfigEntry entry{};
  // The call delivers the first entry itself, so config_next_result goes on with the second.
  ASSERT_EQ(config::config_lookup_all(status, "*", "", "MYVAR", entry, ledger_.allocate(), ledger_.release()), 3);
  EXPECT_EQ(describe(entry), "NODE1||MYVAR|a");
  ASSERT_EQ(config::config_next_result(entry), 1);
  EXPECT_EQ(describe(entry), "NODE2||MYVAR|b");
  // A first-match lookup leaves the list alone; one that finds nothing moves
  // the walk back to the first entry.
  EXPECT_EQ(first_value("KORVEL_HOME"), "C:\\KORVEL6");
  ASSERT_EQ(config::config_next_result(entry), 1);
  EXPECT_EQ(describe(entry), "NODE3||MYVAR|c");
  EXPECT_EQ(first_value("NOSUCH"), "-");
  ASSERT_EQ(config::config_next_result(entry), 1);
  EXPECT_EQ(describe(entry), "NODE1||MYVAR|a");
  config::config_release_results(ledger_.release());
  // Three entries but two nodes: the first one lives in the list head, which is not given back.
  EXPECT_EQ(ledger_.released, 2);
  EXPECT_EQ(config::config_next_result(entry), 0);
  config::config_release_results(ledger_.release());  // an empty list: nothing to give back
  EXPECT_EQ(ledger_.released, 2);
}

// Sources whose lines, errors and close results each test sets, to watch the
// engine's calls exactly.
struct Script {
  // What the source delivers, one string for each call until they run out.
  std::vector<std::string> lines;
  std::vector<ConfigStatus> line_errors;  // reported with the line of the same index, when given
  ConfigStatus end_error{};               // reported with the end of the lines
  std::uint16_t close_result = 0;
  int calls = 0;   // calls with close 0
  int closes = 0;  // close calls
  std::size_t next = 0;
};

// One script for each source function, shared by all tests below; counts and positions last until
// the array is assigned again.
std::array<Script, 3> scripts;

// The template argument picks the script, which gives three distinct functions of the one
// signature that the engine calls.
template <int I>
std::uint16_t scripted_source(config::SourceContext&, ConfigStatus& status, char* line, std::uint16_t length,
                              std::int16_t close) {
  // Like the defaults source it leaves the status alone while it delivers;
  // like the others it clears it on the close call.
  Script& script = scripts[I];
  if (close == 1) {
    status.code = 0;
    // A close call has to come without a buffer, so the source can do no more than release what it
    // holds.
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(length, 0);
    ++script.closes;
    return script.close_result;
  }
  ++script.calls;
  // The position stays at the end, so a further read would report the end again. The status is
  // touched only when the script has an error for it.
  if (script.next >= script.lines.size()) {
    if (script.end_error.code != 0) status = script.end_error;
    return 0;
  }
  const std::string& text = script.lines[script.next];
  // The text goes into the engine's buffer whole, so a scripted line has to leave room there for
  // the terminating zero.
  std::copy(text.begin(), text.end(), line);
  line[text.size()] = '\0';
  // The list of errors may be shorter than the list of lines, and a code of 0 means that the line
  // comes without one.
  if (script.next < script.line_errors.size() && script.line_errors[script.next].code != 0) {
    status = script.line_errors[script.next];
  }
  ++script.next;
  return 1;
}

// The engine asks the sources in this order, so the index in a count is also the source's place in
// the search.
constexpr std::array<config::ConfigSource, 3> SCRIPTED{scripted_source<0>, scripted_source<1>, scripted_source<2>};

class ScriptedLookup : public ConfigTest {
 protected:
  // Clears the counts, lines and errors that the test before has left in the global array.
  ScriptedLookup() { scripts = {}; }

  // Both qualifiers are stars, so the name alone decides whether a scripted line matches. The
  // entry is dropped; callers look at the count, the status and the calls made.
  std::uint16_t lookup(std::string_view name, ConfigStatus& status, config::LookupMode mode = config::LOOKUP_FIRST) {
    ConfigEntry entry{};
    return config::config_lookup_in(SCRIPTED, status, "*", "*", name, entry, ledger_.allocate(), ledger_.release(),
                                    mode);
  }

  std::vector<int> closes() const { return {scripts[0].closes, scripts[1].closes, scripts[2].closes}; }
  std::vector<int> calls() const { return {scripts[0].calls, scripts[1].calls, scripts[2].calls}; }
};

TEST_F(ScriptedLookup, NothingMatchesOneCloseCallPerSourceWhateverItReturns) {
  for (const std::uint16_t close_result : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{7}}) {
    scripts = {};
    scripts[0].lines = {"A=1"};
    scripts[1].lines = {"B=2", "C=3"};
    for (Script& s : scripts) s.close_result = close_result;
    for (const auto mode : {config::LOOKUP_FIRST, config::LOOKUP_ALL}) {
      // The lines are kept for the second mode, but the position and the counts have to start
      // over, or the sources would seem to be at their end.
      for (Script& s : scripts) s.closes = s.calls = 0, s.next = 0;
      ConfigStatus status{5, 5, 5};
      EXPECT_EQ(lookup("NOSUCH", status, mode), 0);
      EXPECT_EQ(status.code, 0);
      EXPECT_EQ(closes(), (std::vector<int>{1, 1, 1})) << "close result " << close_result;
      // Each source is read once more than it has lines, the last call being the one that reports
      // the end: 1 + 1, 2 + 1 and 0 + 1.
      EXPECT_EQ(calls(), (std::vector<int>{2, 3, 1}));
    }
  }
}

TEST_F(ScriptedLookup, FirstMatchClosesItsSourceAndReadsNoFurther) {
  scripts[1].lines = {"A=1", "NAME=2", "NAME=3"};
  scripts[2].lines = {"NAME=4"};
  ConfigStatus status{};
  EXPECT_EQ(lookup("NAME", status), 1);
  // The first source has no lines and reports its end at once. The second is read twice, for A=1
  // and NAME=2, and is closed with NAME=3 unread. The third is neither read nor closed.
  EXPECT_EQ(calls(), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(closes(), (std::vector<int>{1, 1, 0}));
}

TEST_F(ScriptedLookup, NameTooLongReadsNoSource) {
  ConfigStatus status{};
  EXPECT_EQ(lookup(std::string(26, 'X'), status), 0);
  EXPECT_EQ(status, lookup_error(config::NAME_TOO_LONG));
  // The name is checked before the search begins, so not even the first source is asked for a
  // line.
  EXPECT_EQ(calls(), (std::vector<int>{0, 0, 0}));
}

// What the middle source delivers and reports, the status the lookup must end with and how often
// that source must be closed.
struct ErrorCase {
  const char* label;
  std::vector<std::string> lines;
  std::vector<ConfigStatus> line_errors;
  ConfigStatus end_error;
  int fail_after;  // allocations that succeed
  ConfigStatus expected;
  int source_closes;  // close calls on the failing source
  friend void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.label; }
};

class ScriptedLookupErrors : public ScriptedLookup, public ::testing::WithParamInterface<ErrorCase> {};

// An error after a delivered line is followed by the close call, so that the
// source can release what it holds, and the error survives that call; an
// error with the end of the lines is not.
TEST_P(ScriptedLookupErrors, FailTheLookupWithTheirStatus) {
  const ErrorCase& c = GetParam();
  for (const auto mode : {config::LOOKUP_FIRST, config::LOOKUP_ALL}) {
    scripts = {};
    scripts[1].lines = c.lines;
    scripts[1].line_errors = c.line_errors;
    scripts[1].end_error = c.end_error;
    // A match waits in the source after the failing one. It would turn the failure into a success
    // if the engine went on, so its calls must stay at 0.
    scripts[2].lines = {"NAME=later"};
    ledger_.fail_after = c.fail_after;
    if (mode == config::LOOKUP_FIRST && c.fail_after >= 0) continue;  // first match allocates nothing
    ConfigStatus status{};
    EXPECT_EQ(lookup("NAME", status, mode), 0);
    // The scripted close call sets the code to 0, so the engine must put the error's status back
    // or hold it apart until the close is done.
    EXPECT_EQ(status, c.expected) << "mode " << mode;
    EXPECT_EQ(closes(), (std::vector<int>{1, c.source_closes, 0})) << "mode " << mode;
    EXPECT_EQ(scripts[2].calls, 0);
  }
}

// In the fourth case 1004 belongs to a line that does not match and is forgotten, so the 1049
// reported with the end is what remains. In the last, A NAME fills the list head and B NAME, a
// different qualifier pair, needs the node that is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedLookupErrors,
    ::testing::Values(
        ErrorCase{"error_with_matching_line", {"NAME=x"}, {lookup_error(1004)}, {}, -1, lookup_error(1004), 1},
        ErrorCase{"value_too_long", {"NAME=" + std::string(256, 'v')}, {}, {}, -1, lookup_error(1005), 1},
        ErrorCase{"error_with_end", {"OTHER=x"}, {}, lookup_error(1008), -1, lookup_error(1008), 0},
        ErrorCase{"error_with_other_line_dropped_then_end",
                  {"OTHER=x"},
                  {lookup_error(1004)},
                  lookup_error(1049),
                  -1,
                  lookup_error(1049),
                  0},
        ErrorCase{"allocation_failure", {"A NAME=x", "B NAME=y"}, {}, {}, 0, lookup_error(1048), 1}),
    [](const auto& case_info) { return std::string(case_info.param.label); });

TEST_F(ScriptedLookup, ErrorWithALineThatDoesNotMatchIsDropped) {
  scripts[0].lines = {"OTHER=x", "NAME=y"};
  scripts[0].line_errors = {lookup_error(1004)};
  ConfigStatus status{};
  EXPECT_EQ(lookup("NAME", status), 1);
  // The source does not touch the status when it delivers NAME=y, so the engine itself must have
  // cleared the error of the line before.
  EXPECT_EQ(status.code, 0);
}

}  // namespace
