// Where the lines of a lookup come from, the trail of configuration files
// that a sweep tried, and the observer's view of a whole search, over the
// fake host.
#include "config/config_origin.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "config/config_error_text.h"
#include "host/host.h"
#include "tests/config/config_fixture.h"
#include "tests/config/origin_lookups.h"

namespace {

using config::ConfigEntry;
using config::ConfigStatus;
using config::FileAttempt;
using config::FileOutcome;
using config::LineOrigin;
using config::SearchRecorder;
using config::SearchStep;
using config_testing::ConfigTest;
using config_testing::describe;
using config_testing::lookup_error;
using testing_support::FakeHost;

// The host's texts for the errors of the fake host.
const std::string NOT_FOUND = host::error_text(ENOENT);
// Comparing with the host's own wording keeps the expected lines valid on a platform whose text
// for EACCES differs.
const std::string DENIED = host::error_text(EACCES);

// An origin as text: "env 1", "default 14", "file ITEM|DOS PATH|HOST PATH:LINE", or "-".
std::string describe(const LineOrigin& origin) {
  // The number counts from 0 for environment lines and default rows but from 1 for file lines: the
  // first environment line is "env 0", while the second line of K.KOR ends in ":2". OTHER leaves
  // the switch and gives "-", the form of an origin that was never found.
  switch (origin.source) {
    case config::SourceKind::ENVIRONMENT:
      return "env " + std::to_string(origin.number);
    case config::SourceKind::DEFAULTS:
      return "default " + std::to_string(origin.number);
    case config::SourceKind::CONFIG_FILE:
      return "file " + origin.item + "|" + origin.dos_path + "|" + origin.host_path + ":" +
             std::to_string(origin.number);
    case config::SourceKind::OTHER:
      break;
  }
  return "-";
}

// An attempt as text: "ITEM -> HOST PATH: OUTCOME[, what is there][,
// reason][, length][, stops]".
std::string describe(const FileAttempt& attempt) {
  // Both tables are indexed by the numeric value of their enum, so their order must follow the
  // declarations of FileOutcome and host::Unopened. An enumerator added in the middle would shift
  // the texts, and one added at the end would read past the table.
  static const char* const OUTCOMES[] = {"read", "unreadable", "missing", "too long"};
  static const char* const UNOPENED[] = {"absent", "directory", "refused"};
  std::string text = attempt.item + " -> " + attempt.host_path + ": " + OUTCOMES[static_cast<int>(attempt.outcome)];
  // A plain absent item gets no extra words here, as its reason already says so. The state is
  // spelled out when the item is a directory or when something other than absence kept it from
  // opening.
  if (attempt.outcome == FileOutcome::MISSING && (attempt.directory || attempt.unopened != host::Unopened::ABSENT)) {
    text += std::string(", ") + (attempt.directory ? "a directory whose CONFIG.KOR is " : "") +
            UNOPENED[static_cast<int>(attempt.unopened)];
  }
  if (!attempt.reason.empty()) text += ", " + attempt.reason;
  // A length of 0 means that no name was too long, so nothing is added. In the tests below it is
  // set for names of 151 and 153 characters.
  if (attempt.name_length != 0) text += ", " + std::to_string(attempt.name_length) + " characters";
  // MISSING and TOO_LONG are the outcomes where MISSING_CONFIG_ERROR decides whether the search
  // goes on, so its value, its origin and the decision are shown for them. A file that was read or
  // was unreadable has no such part.
  if (attempt.outcome == FileOutcome::MISSING || attempt.outcome == FileOutcome::TOO_LONG) {
    text += ", MISSING_CONFIG_ERROR=" + attempt.missing_config_error + " from " +
            describe(attempt.missing_config_error_origin) + (attempt.stops_lookup ? ", stops" : ", skipped");
  }
  return text;
}

// Keeps the order of the trail, so that comparing two vectors also checks the order in which the
// files were tried.
std::vector<std::string> describe(const std::vector<FileAttempt>& trail) {
  std::vector<std::string> lines;
  for (const FileAttempt& attempt : trail) lines.push_back(describe(attempt));
  return lines;
}

// Tests of the lookups that also report origins. The helpers run such a lookup beside the plain
// one, so a test shows both the origin and that asking for it changes nothing else.
class Origins : public ConfigTest {
 protected:
  // "value @ origin" of a first-match lookup, or "- @ -".
  std::string first_with_origin(const std::string& name, ConfigStatus expected = {}) {
    // The default for the expected status is the all-zero one, which stands for success, so a test
    // passes a status just for lookups that must fail.
    ConfigStatus status{};
    ConfigEntry entry{};
    LineOrigin origin;
    origin.number = 99;  // overwritten whatever the outcome
    const auto found = testing_support::lookup_first_with_origin(host_, status, "", "", name, entry, origin);
    EXPECT_EQ(status, expected) << name;
    // The same name is looked up again without an origin, and both lookups must agree on whether
    // there is an answer. Since "-" marks no answer, a value under test must not itself be "-".
    EXPECT_EQ(found != 0, first_value(name, expected) != "-") << "the origin changes what is found";
    return (found ? std::string(config::text_of(entry.value)) : "-") + " @ " + describe(origin);
  }

  // The open attempts that a call makes, "+path" or "-path".
  template <typename Call>
  std::vector<std::string> attempts_of(Call call) {
    // The host gathers open attempts across calls, so the list is emptied first. Otherwise the
    // second of two compared calls would also show the attempts of the first.
    host_.clear_open_attempts();
    call();
    std::vector<std::string> result;
    for (const auto& attempt : host_.open_attempts()) result.push_back((attempt.opened ? "+" : "-") + attempt.path);
    return result;
  }
};

// One lookup per source, then two without an answer. KORVEL_TIO is the second environment line,
// hence "env 1". KORVEL_D is answered by the line that names KORVEL_DBS, so the origin follows the
// line found and not the spelling asked for. LONG stands in the file, but its lookup fails and so
// leaves no origin. The 7 is a position in the table of defaults and moves if a row is put in
// before it.
TEST_F(Origins, EachSourceTellsWhereItsLineIs) {
  set_environment({"A=1", "KORVEL_TIO=ENV", "CONFIG_FILES=C:\\DIR"});
  host_.add_directory("C:\\DIR");
  // Line 1 is empty; the line of 400 characters is read as lines 2 and 3.
  host_.add_file("C:\\DIR\\CONFIG.KOR", "\r\nLONG=" + std::string(394, 'x') + "\r\nKORVEL_DBS = FILE\r\n");
  EXPECT_EQ(first_with_origin("KORVEL_TIO"), "ENV @ env 1");
  EXPECT_EQ(first_with_origin("KORVEL_D"), "FILE @ file C:\\DIR|C:\\DIR\\CONFIG.KOR|/DIR/CONFIG.KOR:4");
  EXPECT_EQ(first_with_origin("KORVEL_SPOOLER"), "PRINT @ default 7");
  EXPECT_EQ(first_with_origin("NOSUCH"), "- @ -");
  EXPECT_EQ(first_with_origin("LONG", lookup_error(config::VALUE_TOO_LONG)), "- @ -");
}

// With no other source setting KORVEL_HOME the search ends in the defaults. Row 0 is a real
// position, so a number of 0 must not be taken for "no origin"; the source tells the two apart.
TEST_F(Origins, TheDriveFormOfADefaultHasItsRowToo) {
  EXPECT_EQ(first_with_origin("KORVEL_HOME"), "C:\\KORVEL6 @ default 0");
}

TEST_F(Origins, NestedLookupsWorkAsBeforeAndLeaveTheOriginOfTheAnswer) {
  set_environment({"CONFIG_FILES=C:\\FIRST.KOR;C:\\GONE.KOR;C:\\THIRD.KOR"});
  host_.add_file("C:\\FIRST.KOR", "MISSING_CONFIG_ERROR = FALSE\nY = 1\n");
  host_.add_file("C:\\THIRD.KOR", "Z = 0\nX = third\n");
  // The plain lookup is recorded as the yardstick: the lookup with an origin must try the same
  // paths, in the same order and with the same results, including those of the nested lookup.
  const auto plain = attempts_of([&] { first_value("X"); });
  ConfigStatus status{};
  ConfigEntry entry{};
  LineOrigin origin;
  const auto with_origin =
      attempts_of([&] { testing_support::lookup_first_with_origin(host_, status, "", "", "X", entry, origin); });
  EXPECT_EQ(with_origin, plain);
  EXPECT_EQ(describe(entry), "||X|third");
  EXPECT_EQ(describe(origin), "file C:\\THIRD.KOR|C:\\THIRD.KOR|/THIRD.KOR:2");
}

TEST_F(Origins, EveryEntryOfAnAllMatchesLookupHasItsOrigin) {
  set_environment({"KORVEL_HOME=C:\\X", "CONFIG_FILES=C:\\K.KOR"});
  host_.add_file("C:\\K.KOR", "KORVEL_HOME = D:\\Y\nNODE1 KORVEL_HOME = E:\\Z\n");
  ConfigStatus plain_status{};
  const std::vector<std::string> plain = all_entries("*", "*", "KORVEL_HOME", plain_status);
  ASSERT_EQ(plain_status.code, 0);
  // Walking the results takes no handle, so the results of a lookup live in shared state. Those of
  // the plain lookup are given back before the second one fills that state.
  config::config_release_results(ledger_.release());

  ConfigStatus status{};
  ConfigEntry first{};
  std::vector<LineOrigin> origins;
  const auto count = testing_support::lookup_all_with_origins(host_, status, "*", "*", "KORVEL_HOME", first,
                                                              ledger_.allocate(), ledger_.release(), origins);
  // The first entry comes back through the out parameter and the rest from config_next_result,
  // which returns false at the end. Both parts are needed to compare with the plain list.
  std::vector<std::string> entries{describe(first)};
  for (ConfigEntry next{}; config::config_next_result(next);) entries.push_back(describe(next));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(entries, plain);
  std::vector<std::string> where;
  for (const LineOrigin& origin : origins) where.push_back(describe(origin));
  EXPECT_EQ(where, (std::vector<std::string>{"env 0", "file C:\\K.KOR|C:\\K.KOR|/K.KOR:2"}));
}

// The environment already gives X a match before the missing file ends the search, yet the failed
// lookup reports 0 entries. The vector starts with three origins to show that a failure empties it
// instead of leaving old contents behind.
TEST_F(Origins, AFailedAllMatchesLookupHasNoOrigins) {
  set_environment({"CONFIG_FILES=C:\\GONE.KOR", "X=1"});
  ConfigStatus status{};
  ConfigEntry first{};
  std::vector<LineOrigin> origins(3);
  EXPECT_EQ(testing_support::lookup_all_with_origins(host_, status, "*", "*", "X", first, ledger_.allocate(),
                                                     ledger_.release(), origins),
            0u);
  EXPECT_EQ(status, lookup_error(config::CONFIG_FILE_MISSING));
  EXPECT_TRUE(origins.empty());
}

// Tests of what an observer is told during a lookup. The file attempts are read back through
// trail(), the whole search through steps().
class Trail : public ConfigTest {
 protected:
  // The trail of a first-match lookup of `name`, and its status.
  std::vector<std::string> trail_of(const std::string& name, ConfigStatus& status) {
    // The entry is dropped because these tests look at the trail. A first-match lookup is called
    // with null allocate and release functions, while the LOOKUP_ALL calls in these tests pass
    // those of the ledger.
    ConfigEntry entry{};
    config::config_lookup_observed(host_, status, "", "", name, entry, nullptr, nullptr, config::LOOKUP_FIRST,
                                   recorder_);
    return describe(recorder_.trail());
  }

  // It keeps what it has recorded from one lookup to the next, so a test that runs a second search
  // assigns a new recorder first.
  SearchRecorder recorder_;
};

// Six items, each with its own fate, and the search reaches the last one. An unreadable file does
// not end the search and does not consult MISSING_CONFIG_ERROR; the missing, refused and overlong
// items do, and FALSE lets them be skipped. The long item has 3 + 150 = 153 characters and an
// empty host path.
TEST_F(Trail, EveryFileTriedInOrderWithItsOutcomeAndReason) {
  set_environment({"MISSING_CONFIG_ERROR=FALSE", "CONFIG_FILES=C:\\A.KOR;C:\\GONE;C:\\BAD.KOR;C:\\DENIED.KOR;C:\\" +
                                                     std::string(150, 'L') + ";C:\\DIR"});
  host_.add_file("C:\\A.KOR", "Y = 1\n");
  host_.add_unreadable_file("C:\\BAD.KOR");
  host_.add_unopenable_file("C:\\DENIED.KOR", EACCES);
  host_.add_directory("C:\\DIR");
  host_.add_file("C:\\DIR\\CONFIG.KOR", "X = found\n");
  ConfigStatus status{};
  // The setting is the first environment line, hence "env 0". The tail is the same for every
  // skipped item.
  const std::string env = "MISSING_CONFIG_ERROR=FALSE from env 0, skipped";
  EXPECT_EQ(trail_of("X", status), (std::vector<std::string>{
                                       "C:\\A.KOR -> /A.KOR: read",
                                       "C:\\GONE -> /GONE/CONFIG.KOR: missing, " + NOT_FOUND + ", " + env,
                                       "C:\\BAD.KOR -> /BAD.KOR: unreadable",
                                       "C:\\DENIED.KOR -> /DENIED.KOR: missing, refused, " + DENIED + ", " + env,
                                       "C:\\" + std::string(150, 'L') + " -> : too long, 153 characters, " + env,
                                       "C:\\DIR -> /DIR/CONFIG.KOR: read",
                                   }));
  EXPECT_EQ(status.code, 0);
}

// An item that is there but does not open is told by its own try, not by
// that of its CONFIG.KOR form, which could only fail because the item is
// no directory; a directory is told by its CONFIG.KOR.
TEST_F(Trail, WhatStandsAtAnItemThatDoesNotOpen) {
  // The item has 3 + 137 = 140 characters and still fits, but "\CONFIG.KOR" adds 11 and makes 151,
  // which does not. This reaches the case where a directory can be seen but its CONFIG.KOR cannot
  // be named.
  const std::string dir140 = "C:\\" + std::string(137, 'D');
  set_environment({"MISSING_CONFIG_ERROR=FALSE", "CONFIG_FILES=C:\\EMPTY;C:\\NESTED;C:\\FIFO;C:\\SHUT\\;" + dir140});
  host_.add_directory("C:\\EMPTY");
  host_.add_directory("C:\\NESTED");
  host_.add_directory("C:\\NESTED\\CONFIG.KOR");
  // The expected line shows /FIFO with "not a regular file". The ENOTDIR set up next for its
  // CONFIG.KOR form would give another path and another reason if the wrong try were reported.
  host_.add_special_file("C:\\FIFO");
  host_.add_unopenable_file("C:\\FIFO\\CONFIG.KOR", ENOTDIR);
  host_.add_directory("C:\\SHUT\\");
  host_.add_unopenable_file("C:\\SHUT\\CONFIG.KOR", EACCES);
  // As no CONFIG.KOR name fits, the host path, the state "directory" and the EISDIR text all come
  // from the try of the directory itself. The 151 characters tell why its CONFIG.KOR was not
  // reached.
  host_.add_directory(dir140);
  ConfigStatus status{};
  const std::string env = "MISSING_CONFIG_ERROR=FALSE from env 0, skipped";
  EXPECT_EQ(
      trail_of("X", status),
      (std::vector<std::string>{
          "C:\\EMPTY -> /EMPTY/CONFIG.KOR: missing, a directory whose CONFIG.KOR is absent, " + NOT_FOUND + ", " + env,
          "C:\\NESTED -> /NESTED/CONFIG.KOR: missing, a directory whose CONFIG.KOR is directory, " +
              host::error_text(EISDIR) + ", " + env,
          "C:\\FIFO -> /FIFO: missing, refused, not a regular file, " + env,
          "C:\\SHUT\\ -> /SHUT/CONFIG.KOR: missing, a directory whose CONFIG.KOR is refused, " + DENIED + ", " + env,
          // Its CONFIG.KOR name would have 151 characters.
          dir140 + " -> /" + std::string(137, 'D') + ": missing, a directory whose CONFIG.KOR is directory, " +
              host::error_text(EISDIR) + ", 151 characters, " + env,
      }));
  // Skipped files and a name that is found nowhere are no error: the status stays at success.
  EXPECT_EQ(status.code, 0);
  // Nothing there, and its CONFIG.KOR name does not fit: the item's own try
  // tells.
  const std::string absent140 = "C:\\" + std::string(137, 'G');
  // Unlike the directory of the same length, an absent item reports no name length: that it is not
  // there is the whole reason.
  set_environment({"MISSING_CONFIG_ERROR=FALSE", "CONFIG_FILES=" + absent140});
  // Without a new recorder the trail would still begin with the five attempts of the first search.
  recorder_ = SearchRecorder();
  EXPECT_EQ(trail_of("X", status), (std::vector<std::string>{absent140 + " -> /" + std::string(137, 'G') +
                                                             ": missing, " + NOT_FOUND + ", " + env}));
}

// C.f. the default of MISSING_CONFIG_ERROR, TRUE in row 22: the gap after A.KOR ends the search.
// B.KOR would have answered X, but it is not tried and so is not in the trail.
TEST_F(Trail, AMissingFileThatEndsTheLookup) {
  set_environment({"CONFIG_FILES=C:\\A.KOR;C:\\GONE.KOR;C:\\B.KOR"});
  host_.add_file("C:\\A.KOR", "Y = 1\n");
  host_.add_file("C:\\B.KOR", "X = 1\n");
  ConfigStatus status{};
  // The nested lookup of MISSING_CONFIG_ERROR reads A.KOR again; its
  // attempts are not part of the trail.
  EXPECT_EQ(trail_of("X", status),
            (std::vector<std::string>{"C:\\A.KOR -> /A.KOR: read",
                                      "C:\\GONE.KOR -> /GONE.KOR/CONFIG.KOR: missing, " + NOT_FOUND +
                                          ", "
                                          "MISSING_CONFIG_ERROR=TRUE from default 22, stops"}));
  EXPECT_EQ(status, lookup_error(config::CONFIG_FILE_MISSING));
  // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
  // recorded. The last step has to be the failure, with the same status that the caller receives.
  ASSERT_FALSE(recorder_.steps().empty());
  EXPECT_EQ(recorder_.steps().back().kind, SearchStep::Kind::FAILURE);
  EXPECT_EQ(recorder_.steps().back().status, status);
}

// The line in the file says MISSING_C and still answers the lookup of MISSING_CONFIG_ERROR; the
// full name in the expected text is written by describe. The value "no" is shown as it stands in
// the file and has the same effect as FALSE.
TEST_F(Trail, MissingConfigErrorSetInAFileIsShownWithItsLine) {
  set_environment({"CONFIG_FILES=C:\\FIRST.KOR;C:\\GONE.KOR"});
  host_.add_file("C:\\FIRST.KOR", "Y = 1\nMISSING_C = no\n");
  ConfigStatus status{};
  const auto trail = trail_of("X", status);
  // An ASSERT, because the next check indexes the second attempt.
  ASSERT_EQ(trail.size(), 2u);
  EXPECT_EQ(trail[1], "C:\\GONE.KOR -> /GONE.KOR/CONFIG.KOR: missing, " + NOT_FOUND +
                          ", "
                          "MISSING_CONFIG_ERROR=no from file C:\\FIRST.KOR|C:\\FIRST.KOR|/FIRST.KOR:2, skipped");
}

// The nested lookup fails on a value of 300 characters, and its VALUE_TOO_LONG becomes the status
// of the whole lookup in place of CONFIG_FILE_MISSING. The attempt still records the environment
// as the origin of the setting, so the offending line can be found.
TEST_F(Trail, AFailingLookupOfMissingConfigErrorEndsTheLookupWithItsError) {
  set_environment({"CONFIG_FILES=C:\\GONE.KOR", "MISSING_CONFIG_ERROR=" + std::string(300, 'F')});
  ConfigStatus status{};
  const auto trail = trail_of("X", status);
  EXPECT_EQ(status, lookup_error(config::VALUE_TOO_LONG));
  ASSERT_EQ(recorder_.trail().size(), 1u);
  EXPECT_TRUE(recorder_.trail()[0].stops_lookup);
  EXPECT_EQ(recorder_.trail()[0].missing_config_error_origin.source, config::SourceKind::ENVIRONMENT);
}

// A file named twice is tried twice; one that fails after its first lines
// appears once, as unreadable.
TEST_F(Trail, EachAttemptAppearsOnce) {
  set_environment({"CONFIG_FILES=C:\\A.KOR;C:\\A.KOR"});
  host_.add_file("C:\\A.KOR", "Y = 1\nZ = 2\n");
  ConfigStatus status{};
  EXPECT_EQ(trail_of("X", status),
            (std::vector<std::string>{"C:\\A.KOR -> /A.KOR: read", "C:\\A.KOR -> /A.KOR: read"}));

  // Here the recorder is fed by hand. The first call adds an attempt that was read. The second
  // reports the same file as failed after 2 lines, so it changes that attempt instead of adding
  // one. The third has 0 lines read and counts as a new attempt, so three calls leave two entries.
  SearchRecorder recorder;
  FileAttempt read;
  read.item = read.dos_path = "C:\\A.KOR";
  read.host_path = "/A.KOR";
  recorder.file_tried(read);
  FileAttempt failed = read;
  failed.outcome = FileOutcome::UNREADABLE;
  failed.lines_read = 2;
  recorder.file_tried(failed);
  failed.lines_read = 0;  // another item whose first read fails
  recorder.file_tried(failed);
  EXPECT_EQ(describe(recorder.trail()),
            (std::vector<std::string>{"C:\\A.KOR -> /A.KOR: unreadable", "C:\\A.KOR -> /A.KOR: unreadable"}));
}

// The whole search of one request, step by step.
std::vector<std::string> steps_of(const SearchRecorder& recorder) {
  // Indexed by enum value like the tables above: the order must follow config::SourceKind and the
  // enum behind SearchStep's use.
  static const char* const SOURCES[] = {"other", "environment", "files", "defaults"};
  static const char* const USES[] = {"answer", "stored", "repeated", "failed"};
  std::vector<std::string> steps;
  for (const SearchStep& step : recorder.steps()) {
    // The kind decides which fields of a step are read; a MATCH, for example, uses its entry,
    // origin and use.
    switch (step.kind) {
      case SearchStep::Kind::SOURCE:
        steps.push_back(std::string("source ") + SOURCES[static_cast<int>(step.source)]);
        break;
      case SearchStep::Kind::FILE_LIST:
        steps.push_back("list " + step.list);
        break;
      case SearchStep::Kind::FILE:
        steps.push_back("file " + describe(step.file));
        break;
      case SearchStep::Kind::MATCH:
        steps.push_back(std::string(USES[static_cast<int>(step.use)]) + " " + describe(step.entry) + " @ " +
                        describe(step.origin));
        break;
      case SearchStep::Kind::FAILURE:
        // No subject is passed, so the text speaks of "a configuration file" in general instead of
        // naming one.
        steps.push_back(config::describe_config_error(step.status));
        break;
    }
  }
  return steps;
}

// In an all-matches search the environment entry is stored first, so the same name and scope in
// A.KOR is "repeated" and not stored again, while the line with a node is stored. GONE.KOR then
// ends the search: the defaults are not visited, and the call returns 0 although two entries had
// been stored. The nested lookup of MISSING_CONFIG_ERROR adds no steps of its own.
TEST_F(Trail, TheObserverSeesTheWholeSearchInOrder) {
  set_environment({"X=env", "CONFIG_FILES=C:\\A.KOR;C:\\GONE.KOR"});
  host_.add_file("C:\\A.KOR", "X = file\nnode X = node\n");
  ConfigStatus status{};
  ConfigEntry entry{};
  EXPECT_EQ(config::config_lookup_observed(host_, status, "*", "*", "X", entry, ledger_.allocate(), ledger_.release(),
                                           config::LOOKUP_ALL, recorder_),
            0u);
  EXPECT_EQ(steps_of(recorder_),
            (std::vector<std::string>{
                "source environment",
                "stored ||X|env @ env 0",
                "source files",
                "list C:\\A.KOR;C:\\GONE.KOR",
                "file C:\\A.KOR -> /A.KOR: read",
                "repeated ||X|file @ file C:\\A.KOR|C:\\A.KOR|/A.KOR:1",
                "stored node||X|node @ file C:\\A.KOR|C:\\A.KOR|/A.KOR:2",
                "file C:\\GONE.KOR -> /GONE.KOR/CONFIG.KOR: missing, " + NOT_FOUND +
                    ", "
                    "MISSING_CONFIG_ERROR=TRUE from default 22, stops",
                "CONFIG_FILE_MISSING (9241/1008): a configuration file was not found; set MISSING_CONFIG_ERROR=FALSE "
                "to skip missing files",
            }));
}

// The match is marked "answer" rather than "stored", and nothing follows it: no step for the
// defaults appears.
TEST_F(Trail, AFirstMatchStopsAtItsAnswer) {
  set_environment({"CONFIG_FILES=C:\\A.KOR"});
  host_.add_file("C:\\A.KOR", "X = file\n");
  ConfigStatus status{};
  ConfigEntry entry{};
  config::config_lookup_observed(host_, status, "", "", "X", entry, nullptr, nullptr, config::LOOKUP_FIRST, recorder_);
  EXPECT_EQ(steps_of(recorder_), (std::vector<std::string>{"source environment", "source files", "list C:\\A.KOR",
                                                           "file C:\\A.KOR -> /A.KOR: read",
                                                           "answer ||X|file @ file C:\\A.KOR|C:\\A.KOR|/A.KOR:1"}));
}

// A status, the subject to name in the message, and the full line expected. An empty subject asks
// for the general wording.
struct ErrorTextCase {
  ConfigStatus status;
  const char* subject;
  const char* line;
  // GoogleTest finds this by argument-dependent lookup and prints the expected line for a failing
  // case instead of the raw bytes of the struct.
  friend void PrintTo(const ErrorTextCase& c, std::ostream* out) { *out << c.line; }
};

class ErrorText : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorText, NameNumbersAndMeaningOnOneLine) {
  const ErrorTextCase& c = GetParam();
  EXPECT_EQ(config::describe_config_error(c.status, c.subject), c.line);
}

// The numbers in brackets are the first and last fields of the status: {9241, 0, 7} gives
// "9241/7". A pair that has no name still yields a full line, with UNKNOWN_ERROR. With an empty
// subject NAME_TOO_LONG speaks of "the name".
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorText,
    ::testing::Values(
        ErrorTextCase{lookup_error(config::CONFIG_FILE_MISSING), "C:\\KORVEL6\\CONFIG.KOR",
                      "CONFIG_FILE_MISSING (9241/1008): C:\\KORVEL6\\CONFIG.KOR was not found; set "
                      "MISSING_CONFIG_ERROR=FALSE to skip missing files"},
        ErrorTextCase{lookup_error(config::NAME_TOO_LONG), "",
                      "NAME_TOO_LONG (9241/1003): the name has more than 25 characters"},
        ErrorTextCase{config_testing::expansion_error(config::TOO_MANY_PASSES), "%LOOP%",
                      "TOO_MANY_PASSES (9202/1000): %LOOP% still held a reference after 20 passes (a circular or too "
                      "deeply nested reference)"},
        ErrorTextCase{{9241, 0, 7}, "", "UNKNOWN_ERROR (9241/7): not an error of the configuration service"}));

// The lists are written out by hand, so a new error code has to be added here to be covered.
TEST(ErrorName, EveryErrorOfTheServiceHasAName) {
  for (const std::uint16_t detail :
       {config::NAME_TOO_LONG, config::ENVIRONMENT_LINE_TOO_LONG, config::VALUE_TOO_LONG, config::CONFIG_FILE_MISSING,
        config::OUT_OF_MEMORY, config::DEFAULT_LINE_TOO_LONG}) {
    EXPECT_FALSE(config::config_error_name(lookup_error(detail)).empty()) << detail;
  }
  // These codes belong to another class than the lookup errors, so their statuses are built with
  // expansion_error.
  for (const std::uint16_t detail : {config::TOO_MANY_PASSES, config::EXPANSION_OVERFLOW, config::NOTHING_EXPANDED}) {
    EXPECT_FALSE(config::config_error_name(config_testing::expansion_error(detail)).empty()) << detail;
  }
  // A detail code has a name just within its own class: TOO_MANY_PASSES is known as 9202/1000, but
  // under the class of the lookup errors it gives an empty name. So does the status of success.
  EXPECT_EQ(config::config_error_name(lookup_error(config::TOO_MANY_PASSES)), "") << "the class belongs to the name";
  EXPECT_EQ(config::config_error_name(ConfigStatus{}), "");
}

}  // namespace
