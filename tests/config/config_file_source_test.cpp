// The configuration-file source with the lookup engine over a fake host:
// which files open, in which order and how often, and that every file that
// opened is closed again, on every path.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "config/config_expand.h"
#include "config/config_files.h"
#include "tests/config/config_fixture.h"

namespace {

using config::ConfigEntry;
using config::ConfigStatus;
using config_testing::ConfigTest;
using config_testing::DEFAULT_CONFIG_FILE;
using config_testing::describe;
using config_testing::expansion_error;
using config_testing::lookup_error;
using config_testing::setting;

// The rules of the list that the source follows, as the programs that show
// what it did use them.
TEST(ConfigFileList, ItemsAndTheValueThatMakesAMissingItemAnError) {
  using Items = std::vector<std::string_view>;
  // Only a semicolon separates items. Empty items at the start and in the middle are kept, so
  // ";A;;B" gives four items, but the empty rest after a last semicolon is dropped; blanks and
  // colons stay part of the item.
  EXPECT_EQ(config::config_file_items("A;B"), (Items{"A", "B"}));
  EXPECT_EQ(config::config_file_items("A;"), (Items{"A"})) << "no empty last item";
  EXPECT_EQ(config::config_file_items(";A;;B"), (Items{"", "A", "", "B"}));
  EXPECT_EQ(config::config_file_items(" A ;a.kor:b.kor"), (Items{" A ", "a.kor:b.kor"}));
  EXPECT_EQ(config::config_file_items(""), Items{});
  // One trailing backslash is taken off before \CONFIG.KOR is added, so the separator is not
  // doubled. An empty item therefore gives a path from the root of the current drive.
  EXPECT_EQ(config::directory_file_path("C:\\KORVEL6\\"), "C:\\KORVEL6\\CONFIG.KOR");
  EXPECT_EQ(config::directory_file_path(""), "\\CONFIG.KOR");
  // The first character alone decides, in either case: "tea" counts as true, while " TRUE" does
  // not because its first character is a blank.
  for (const std::string_view error : {"TRUE", "true", "T", "tea"}) EXPECT_TRUE(config::missing_config_is_error(error));
  for (const std::string_view skip : {"", "FALSE", "no", " TRUE"}) EXPECT_FALSE(config::missing_config_is_error(skip));
}

// Base of all suites here. It turns the host's log of open attempts into text that a test can
// compare whole, and it adds the check for files left open to each test derived from it.
class ConfigFileSource : public ConfigTest {
 protected:
  // The base constructor has already prepared the host, so clearing the log here lets the first
  // attempts() call show only what the test body caused.
  ConfigFileSource() { host_.clear_open_attempts(); }

  // Every open attempt since the last call, "+path" when it opened and
  // "-path" when not.
  std::vector<std::string> attempts() {
    // Reading the log also empties it, so a test with several steps has to compare after each
    // step, or the attempts of one step run into the next.
    std::vector<std::string> result;
    for (const auto& attempt : host_.open_attempts()) result.push_back((attempt.opened ? "+" : "-") + attempt.path);
    host_.clear_open_attempts();
    return result;
  }

  // Runs after the test body but before the fixture is destroyed, while host_ still exists, and so
  // covers tests that do not look at open files themselves.
  void TearDown() override { EXPECT_EQ(host_.open_files(), 0u) << "a configuration file stayed open"; }
};

TEST_F(ConfigFileSource, DefaultListIsConfigKorInTheHome) {
  host_.add_file(DEFAULT_CONFIG_FILE, "KORVEL_DBS = FROMFILE\n");
  EXPECT_EQ(first_value("KORVEL_DBS"), "FROMFILE");
  EXPECT_EQ(attempts(), (std::vector<std::string>{"+C:\\KORVEL6\\CONFIG.KOR"}));

  // The default list is built from KORVEL_HOME, so a home set in the environment moves the one
  // file that is read; the file under C:\KORVEL6 is still there but is not opened.
  set_environment({"KORVEL_HOME=C:\\HOME"});
  host_.add_file("C:\\HOME\\CONFIG.KOR", "KORVEL_DBS = HOMEFILE\n");
  EXPECT_EQ(first_value("KORVEL_DBS"), "HOMEFILE");
  EXPECT_EQ(attempts(), (std::vector<std::string>{"+C:\\HOME\\CONFIG.KOR"}));

  // Without the variable the home is the default again, on the current drive. Drives count from 1
  // for A, so 5 gives E:. The file there is empty, which lets the built-in value DBS through.
  set_environment({});
  host_.set_current_drive(5);
  host_.add_file("E:\\KORVEL6\\CONFIG.KOR", "");
  EXPECT_EQ(first_value("KORVEL_DBS"), "DBS");
  EXPECT_EQ(attempts(), (std::vector<std::string>{"+E:\\KORVEL6\\CONFIG.KOR"}));
}

TEST_F(ConfigFileSource, PrecedenceIsEnvironmentThenFilesThenDefaults) {
  host_.add_file(DEFAULT_CONFIG_FILE, "KORVEL_DBS = FILE\nKORVEL_TIO = FILE\n");
  set_environment({"KORVEL_TIO=ENV"});
  EXPECT_EQ(first_value("KORVEL_TIO"), "ENV");
  EXPECT_TRUE(attempts().empty());  // answered before the files are read
  EXPECT_EQ(first_value("KORVEL_DBS"), "FILE");
  // Set neither in the environment nor in the file, so the search runs through both and ends at
  // the defaults.
  EXPECT_EQ(first_value("KORVEL_SPOOLER"), "PRINT");
}

TEST_F(ConfigFileSource, EveryLookupReadsTheFilesAfreshAndAFileNamedTwiceIsReadTwice) {
  set_environment({"CONFIG_FILES=C:\\A.KOR;C:\\B.KOR;C:\\A.KOR"});
  host_.add_file("C:\\A.KOR", "NODE1 X = a\n");
  host_.add_file("C:\\B.KOR", "NODE2 X = b\n");
  // A name that matches nothing makes the lookup read the list to its end. Two lookups over three
  // items give the six opens and six closes checked below; stopping at a match would hide the
  // later items.
  EXPECT_EQ(first_value("NOSUCH"), "-");
  EXPECT_EQ(first_value("NOSUCH"), "-");
  EXPECT_EQ(attempts(), (std::vector<std::string>{"+C:\\A.KOR", "+C:\\B.KOR", "+C:\\A.KOR", "+C:\\A.KOR", "+C:\\B.KOR",
                                                  "+C:\\A.KOR"}));
  EXPECT_EQ(host_.closes(), 6u);
  ConfigStatus status{};
  // The repeated line of the second A.KOR is a duplicate.
  EXPECT_EQ(all_entries("*", "", "X", status), (std::vector<std::string>{"NODE1||X|a", "NODE2||X|b"}));
}

TEST_F(ConfigFileSource, NoFileAtAllFailsEveryLookupThatTheEnvironmentDoesNotAnswer) {
  // Assigning a fresh host drops the empty default file that the base constructor added. The
  // object itself stays the same one that scope_ was given, so the lookups see the new contents.
  host_ = testing_support::FakeHost{};
  set_environment({"KORVEL_TIO=ENV"});
  EXPECT_EQ(first_value("KORVEL_TIO"), "ENV");
  EXPECT_EQ(first_value("KORVEL_DBS", lookup_error(config::CONFIG_FILE_MISSING)), "-");
  // The item, then as a directory; then the nested reading for
  // MISSING_CONFIG_ERROR, which ends at the same item.
  EXPECT_EQ(attempts(), (std::vector<std::string>{"-C:\\KORVEL6\\CONFIG.KOR", "-C:\\KORVEL6\\CONFIG.KOR\\CONFIG.KOR",
                                                  "-C:\\KORVEL6\\CONFIG.KOR", "-C:\\KORVEL6\\CONFIG.KOR\\CONFIG.KOR"}));
  ConfigStatus status{};
  // KORVEL_TIO from the environment matches the three stars before the missing file is met, yet
  // the failed lookup delivers nothing, not even that entry.
  EXPECT_TRUE(all_entries("*", "*", "*", status).empty());
  EXPECT_EQ(status, lookup_error(config::CONFIG_FILE_MISSING));
}

// One setting of MISSING_CONFIG_ERROR, or none, and whether a missing file then fails the lookup.
// PrintTo makes a failure report show the label instead of the raw members.
struct MissingCase {
  const char* label;
  std::vector<std::string> environment;
  bool fails;
  friend void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.label; }
};

class MissingConfigError : public ConfigFileSource, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingConfigError, ValueBeginningWithTMakesAMissingFileAnError) {
  const MissingCase& c = GetParam();
  std::vector<std::string> environment = c.environment;
  // The missing item stands before B.KOR, so the result tells the two behaviours apart: X is found
  // only if the source goes on past GONE.KOR. The case's own strings come from a const parameter,
  // hence the copy.
  environment.push_back("CONFIG_FILES=C:\\GONE.KOR;C:\\B.KOR");
  set_environment(environment);
  host_.add_file("C:\\B.KOR", "X = fromB\n");
  if (c.fails) {
    EXPECT_EQ(first_value("X", lookup_error(config::CONFIG_FILE_MISSING)), "-");
  } else {
    EXPECT_EQ(first_value("X"), "fromB");
  }
}

// The name may be abbreviated and the value is judged by its first letter, so
// "MISSING_C=Terminate" means an error, while "yes" and "1" do not begin with T and let the source
// skip the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingConfigError,
    ::testing::Values(MissingCase{"default", {}, true}, MissingCase{"TRUE", {"MISSING_CONFIG_ERROR=TRUE"}, true},
                      MissingCase{"true", {"MISSING_CONFIG_ERROR=true"}, true},
                      MissingCase{"t", {"MISSING_CONFIG_ERROR = t"}, true},
                      MissingCase{"abbreviated_name", {"MISSING_C=Terminate"}, true},
                      MissingCase{"FALSE", {"MISSING_CONFIG_ERROR=FALSE"}, false},
                      MissingCase{"false_abbreviated", {"missing_c=false"}, false},
                      MissingCase{"yes", {"MISSING_CONFIG_ERROR=yes"}, false},
                      MissingCase{"digit", {"MISSING_CONFIG_ERROR=1"}, false},
                      // An empty value is no entry: the default decides.
                      MissingCase{"empty_falls_to_default", {"MISSING_CONFIG_ERROR="}, true},
                      // A qualified line does not answer the unqualified lookup.
                      MissingCase{"qualified_line_ignored", {"NODE1 MISSING_CONFIG_ERROR=FALSE"}, true}),
    [](const auto& case_info) { return std::string(case_info.param.label); });

TEST_F(ConfigFileSource, FalseInTheFirstFileCoversAMissingItemAfterIt) {
  set_environment({"CONFIG_FILES=C:\\FIRST.KOR;C:\\GONE.KOR;C:\\THIRD.KOR"});
  host_.add_file("C:\\FIRST.KOR", "MISSING_CONFIG_ERROR = FALSE\nY = 1\n");
  host_.add_file("C:\\THIRD.KOR", "X = third\n");
  EXPECT_EQ(first_value("X"), "third");
  // FIRST.KOR is read to its end for X, then GONE.KOR fails as a file and as a directory. The
  // nested lookup of MISSING_CONFIG_ERROR reads the list from its head, finds FALSE in FIRST.KOR
  // and stops there; the outer reading then goes on with THIRD.KOR.
  EXPECT_EQ(attempts(), (std::vector<std::string>{"+C:\\FIRST.KOR", "-C:\\GONE.KOR", "-C:\\GONE.KOR\\CONFIG.KOR",
                                                  "+C:\\FIRST.KOR", "+C:\\THIRD.KOR"}));
}

TEST_F(ConfigFileSource, FalseAfterTheMissingItemIsNotSeen) {
  set_environment({"CONFIG_FILES=C:\\GONE.KOR;C:\\LAST.KOR"});
  host_.add_file("C:\\LAST.KOR", "MISSING_CONFIG_ERROR = FALSE\n");
  EXPECT_EQ(first_value("X", lookup_error(config::CONFIG_FILE_MISSING)), "-");
  // The nested lookup also starts at the head of the list and ends at the same missing item,
  // without starting a third reading. LAST.KOR is not opened, so its FALSE cannot count and the
  // lookup fails.
  EXPECT_EQ(attempts(), (std::vector<std::string>{"-C:\\GONE.KOR", "-C:\\GONE.KOR\\CONFIG.KOR", "-C:\\GONE.KOR",
                                                  "-C:\\GONE.KOR\\CONFIG.KOR"}));
}

// A value of CONFIG_FILES and the open attempts it must cause, written in the "+path" and "-path"
// form of attempts().
struct ListCase {
  const char* label;
  std::string list;
  std::vector<std::string> attempts;
  friend void PrintTo(const ListCase& c, std::ostream* out) { *out << c.label; }
};

class FileList : public ConfigFileSource, public ::testing::WithParamInterface<ListCase> {};

// Missing items are skipped (MISSING_CONFIG_ERROR is FALSE), so that every
// item of the list shows in the open attempts.
TEST_P(FileList, ItemsAreCutAtSemicolonsAndTriedAsFileThenDirectory) {
  const ListCase& c = GetParam();
  // With the setting in the environment, the nested lookup is answered before it reaches the
  // files. The log then holds the attempts of the outer reading alone.
  set_environment({"MISSING_CONFIG_ERROR=FALSE", "CONFIG_FILES=" + c.list});
  host_.add_file("C:\\A.KOR", "");
  host_.add_directory("C:\\DIR");
  host_.add_file("C:\\DIR\\CONFIG.KOR", "");
  EXPECT_EQ(first_value("NOSUCH"), "-");
  EXPECT_EQ(attempts(), c.attempts);
}

// Each item is first tried exactly as written. "C:\DIR\" fails as a file, then loses its backslash
// and becomes C:\DIR\CONFIG.KOR. An empty item is tried as an empty name and then as \CONFIG.KOR,
// and a blank beside a semicolon belongs to the name, so "C:\A.KOR " does not find A.KOR.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileList,
    ::testing::Values(ListCase{"one_file", "C:\\A.KOR", {"+C:\\A.KOR"}},
                      ListCase{"semicolon_at_end", "C:\\A.KOR;", {"+C:\\A.KOR"}},
                      ListCase{"directory", "C:\\DIR", {"-C:\\DIR", "+C:\\DIR\\CONFIG.KOR"}},
                      ListCase{"directory_with_backslash", "C:\\DIR\\", {"-C:\\DIR\\", "+C:\\DIR\\CONFIG.KOR"}},
                      ListCase{"two_semicolons",
                               "C:\\A.KOR;;C:\\DIR",
                               {"+C:\\A.KOR", "-", "-\\CONFIG.KOR", "-C:\\DIR", "+C:\\DIR\\CONFIG.KOR"}},
                      ListCase{"semicolon_at_start", ";C:\\A.KOR", {"-", "-\\CONFIG.KOR", "+C:\\A.KOR"}},
                      ListCase{"blanks_kept",
                               "C:\\A.KOR ; C:\\A.KOR",
                               {"-C:\\A.KOR ", "-C:\\A.KOR \\CONFIG.KOR", "- C:\\A.KOR", "- C:\\A.KOR\\CONFIG.KOR"}},
                      ListCase{"backslash_alone", "\\", {"-\\", "-\\CONFIG.KOR"}}),
    [](const auto& case_info) { return std::string(case_info.param.label); });

// An item of a given length and the lengths of the names that may be tried for it; an empty list
// means that no open is attempted.
struct LengthCase {
  const char* label;
  std::size_t length;  // of the item
  bool trailing_backslash;
  std::vector<std::size_t> attempted;  // lengths of the names tried
  friend void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.label; }
};

class ItemLength : public ConfigFileSource, public ::testing::WithParamInterface<LengthCase> {};

// The path buffer holds 143 characters: a longer name is not tried at all.
TEST_P(ItemLength, NamesTooLongForThePathBufferDoNotOpen) {
  const LengthCase& c = GetParam();
  std::string item = "C:\\";
  // The drive prefix takes 3 characters and the optional backslash 1, and D fills the rest: length
  // 133 with a backslash is 3 + 129 + 1.
  item.append(c.length - 3 - (c.trailing_backslash ? 1 : 0), 'D');
  if (c.trailing_backslash) item += '\\';
  ASSERT_EQ(item.size(), c.length);
  set_environment({"MISSING_CONFIG_ERROR=FALSE", "CONFIG_FILES=" + item});
  EXPECT_EQ(first_value("NOSUCH"), "-");
  std::vector<std::size_t> attempted;
  for (const auto& attempt : host_.open_attempts()) attempted.push_back(attempt.path.size());
  EXPECT_EQ(attempted, c.attempted);
}

// \CONFIG.KOR adds 11 characters. An item of 132 gives 143, which just fits; 133 would give 144,
// so only the plain name is tried. With a trailing backslash 133 shrinks to 132 first and fits
// again. At 144 even the plain name is too long.
INSTANTIATE_TEST_SUITE_P(Cases, ItemLength,
                         ::testing::Values(LengthCase{"fits_both", 132, false, {132, 143}},
                                           LengthCase{"too_long_for_directory", 133, false, {133}},
                                           LengthCase{"backslash_removed_first", 133, true, {133, 143}},
                                           LengthCase{"fits_file_only", 143, false, {143}},
                                           LengthCase{"fits_neither", 144, false, {}},
                                           LengthCase{"longest_list_item", 200, false, {}}),
                         [](const auto& case_info) { return std::string(case_info.param.label); });

TEST_F(ConfigFileSource, TooLongItemIsTreatedAsMissing) {
  std::string item = "C:\\";
  // The item has 153 characters, so neither form of it can be tried. MISSING_CONFIG_ERROR is left
  // at its default here, and the result is the same error as for a file that does not exist.
  item.append(150, 'D');
  set_environment({"CONFIG_FILES=" + item});
  EXPECT_EQ(first_value("X", lookup_error(config::CONFIG_FILE_MISSING)), "-");
}

// Every line the source delivers in one sweep over the file C:\T.KOR.
std::vector<std::string> file_lines(testing_support::FakeHost& host, const std::string& bytes) {
  // Each call replaces the contents of the same path, so one test can check several byte sequences
  // with CONFIG_FILES set once.
  host.add_file("C:\\T.KOR", bytes);
  // A zeroed context starts a new sweep. The same one has to go into each following call, because
  // the source keeps its place in the files there between lines.
  config::SourceContext context{};
  std::array<char, config::LINE_SIZE> line{};
  std::vector<std::string> lines;
  ConfigStatus status{};
  while (config::config_file_source(context, status, line.data(), config::LINE_SIZE, 0) == 1) {
    lines.emplace_back(line.data());
  }
  // The status is checked before the close call, which clears it and would hide an error reported
  // with the end of the lines.
  EXPECT_EQ(status.code, 0);
  config::config_file_source(context, status, nullptr, 0, 1);
  return lines;
}

TEST_F(ConfigFileSource, FilesAreReadAsTextInLinesOfAtMost330) {
  set_environment({"CONFIG_FILES=C:\\T.KOR"});
  // "A=" and 328 characters make exactly 330, so the first piece is full without a line break and
  // B=2 begins the next one.
  const std::string piece_330 = setting("A", 328, 'x');
  EXPECT_EQ(file_lines(host_, piece_330 + "B=2\nC=3"), (std::vector<std::string>{piece_330, "B=2\n", "C=3"}));
  // Reading as text turns a carriage return and line feed into a line feed and ends the file at
  // the byte 0x1A, so C=3 is not delivered. The literal is split there because the C would
  // otherwise be read as another digit of the hex escape.
  EXPECT_EQ(file_lines(host_,
                       "A=1\r\nB=2\r\n\x1a"
                       "C=3\n"),
            (std::vector<std::string>{"A=1\n", "B=2\n"}));
  // A carriage return without a line feed after it is ordinary data and does not end the line.
  EXPECT_EQ(file_lines(host_, "A=1\rB=2\n"), (std::vector<std::string>{"A=1\rB=2\n"}));
}

TEST_F(ConfigFileSource, EachPieceOfALongLineIsParsedOnItsOwn) {
  set_environment({"CONFIG_FILES=C:\\T.KOR"});
  host_.add_file("C:\\T.KOR", setting("A", 328, 'x') + "B=2\n");
  // In the file B=2 follows the long value with no line break, but it starts the second piece and
  // so counts as a line of its own. The oversized value of A does no harm until A itself is asked
  // for.
  EXPECT_EQ(first_value("B"), "2");
  EXPECT_EQ(first_value("A", lookup_error(config::VALUE_TOO_LONG)), "-");
}

TEST_F(ConfigFileSource, EmptyAndUnreadableFilesAreSkippedWithoutError) {
  set_environment({"CONFIG_FILES=C:\\EMPTY.KOR;C:\\BAD.KOR;C:\\B.KOR"});
  host_.add_file("C:\\EMPTY.KOR", "");
  host_.add_unreadable_file("C:\\BAD.KOR");
  host_.add_file("C:\\B.KOR", "X = b\n");
  EXPECT_EQ(first_value("X"), "b");
  // All three files open, the unreadable one too, and each must be closed: the first two when the
  // source moves on, B.KOR when the match ends the lookup.
  EXPECT_EQ(host_.closes(), 3u);
}

TEST_F(ConfigFileSource, ConfigFilesSetInAFileDoesNotChangeWhichFilesAreRead) {
  host_.add_file(DEFAULT_CONFIG_FILE, "CONFIG_FILES = C:\\OTHER.KOR\nKORVEL_HOME = C:\\SRV\n");
  host_.add_file("C:\\OTHER.KOR", "X = other\n");
  host_.add_file("C:\\SRV\\CONFIG.KOR", "X = srv\n");
  // While the list is being built the file source delivers nothing, so neither setting in the file
  // can redirect it and X is not found. Asked for directly, CONFIG_FILES does come from the file,
  // as the next check shows.
  EXPECT_EQ(first_value("X"), "-");
  EXPECT_EQ(first_value("CONFIG_FILES"), "C:\\OTHER.KOR");
  for (const auto& attempt : attempts()) EXPECT_EQ(attempt, "+" + DEFAULT_CONFIG_FILE);
}

TEST_F(ConfigFileSource, HomeSetInAFileServesExpansion) {
  host_.add_file(DEFAULT_CONFIG_FILE, "KORVEL_H = C:\\SRV\nROOT = %KORVEL_HOME%\\X\n");
  std::array<char, 128> output{};
  std::uint16_t length = 0;
  ConfigStatus status{};
  // The length passed counts the terminating zero: the text has 18 characters, and %ROOT% below
  // has 6. The file's abbreviated KORVEL_H answers for KORVEL_HOME ahead of the built-in default.
  config::config_expand(status, "%KORVEL_HOME%\\BIN\\", 19, output.data(), 128, length);
  EXPECT_EQ(status.code, 0);
  EXPECT_STREQ(output.data(), "C:\\SRV\\BIN\\");
  // The value of ROOT holds a variable itself, so the expansion has to go on inside the value it
  // has just put in.
  config::config_expand(status, "%ROOT%", 7, output.data(), 128, length);
  EXPECT_EQ(status.code, 0);
  EXPECT_STREQ(output.data(), "C:\\SRV\\X");
}

TEST_F(ConfigFileSource, AllMatchesAcrossTheSources) {
  set_environment({"KORVEL_HOME=C:\\X"});
  host_.add_file("C:\\X\\CONFIG.KOR", "KORVEL_HOME = D:\\Y\nNODE1 KORVEL_HOME = E:\\Z\n");
  ConfigStatus status{};
  // The environment's home also selects C:\X\CONFIG.KOR as the file to read. Its unqualified line
  // repeats a qualifier pair already found and is dropped; the NODE1 line has a pair of its own
  // and stays.
  EXPECT_EQ(all_entries("*", "*", "KORVEL_HOME", status),
            (std::vector<std::string>{"||KORVEL_HOME|C:\\X", "NODE1||KORVEL_HOME|E:\\Z"}));
  EXPECT_EQ(status.code, 0);
}

// A way for a lookup to fail with files in play: the environment, the name asked for and the exact
// status that must come back.
struct FailureCase {
  const char* label;
  std::vector<std::string> environment;
  std::string lookup;
  ConfigStatus expected;
  int fail_after;  // allocations; -1 for a first-match lookup
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.label; }
};

class FilesClosedOnFailure : public ConfigFileSource, public ::testing::WithParamInterface<FailureCase> {};

// A.KOR opens and has lines left at the failing point where that can be.
TEST_P(FilesClosedOnFailure, NoFileStaysOpen) {
  const FailureCase& c = GetParam();
  set_environment(c.environment);
  host_.add_file("C:\\A.KOR", "NODE1 X = 1\n" + setting("LONG", 300, 'v') + "\nNODE2 X = 2\nNODE3 X = 3\nZ = z\n");
  ConfigStatus status{};
  if (c.fail_after < 0) {
    ConfigEntry entry{};
    EXPECT_EQ(config::config_lookup_first(status, "", "", c.lookup, entry), 0);
  } else {
    ledger_.fail_after = c.fail_after;
    EXPECT_TRUE(all_entries("*", "*", c.lookup, status).empty());
  }
  EXPECT_EQ(status, c.expected);
  // Checked at once after the failure, so that the files are seen to be closed by the lookup
  // itself and not by some later call.
  EXPECT_EQ(host_.open_files(), 0u);
}

// For out_of_memory the first X sits in the list head and the second needs a node, which is
// refused while lines remain unread. %A%%A% would make 400 characters, more than the list can
// take. A MISSING_CONFIG_ERROR value of 300 characters makes the nested lookup fail, and its 1005
// is reported in place of the missing file.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilesClosedOnFailure,
    ::testing::Values(
        FailureCase{"value_too_long_on_matching_line", {"CONFIG_FILES=C:\\A.KOR"}, "LONG", lookup_error(1005), -1},
        FailureCase{"out_of_memory", {"CONFIG_FILES=C:\\A.KOR"}, "X", lookup_error(1048), 0},
        FailureCase{"missing_after_a_read_file", {"CONFIG_FILES=C:\\A.KOR;C:\\GONE"}, "NOSUCH", lookup_error(1008), -1},
        FailureCase{"expansion_fails", {"CONFIG_FILES=%LOOP%", "LOOP=%LOOP%"}, "NOSUCH", expansion_error(1000), -1},
        FailureCase{
            "list_too_long", {"CONFIG_FILES=%A%%A%", setting("A", 200, 'a')}, "NOSUCH", expansion_error(1002), -1},
        FailureCase{"missing_config_error_lookup_fails_before_a_file",
                    {"CONFIG_FILES=C:\\GONE;C:\\A.KOR", setting("MISSING_CONFIG_ERROR", 300, 'F')},
                    "Z",
                    lookup_error(1005),
                    -1},
        FailureCase{"missing_config_error_lookup_fails",
                    {"CONFIG_FILES=C:\\A.KOR;C:\\GONE", setting("MISSING_CONFIG_ERROR", 300, 'F')},
                    "NOSUCH",
                    lookup_error(1005),
                    -1}),
    [](const auto& case_info) { return std::string(case_info.param.label); });

// The expansion's lookup of NOSUCH finds nothing, which moves the cursor back
// to the head of the list being built; the failed lookup still delivers none
// of its entries.
TEST_F(ConfigFileSource, FailedAllMatchesDeliversNothingAfterANestedLookup) {
  set_environment({"X=1", "CONFIG_FILES=%NOSUCH%\\A.KOR"});
  ConfigStatus status{};
  ConfigEntry entry{};
  // X=1 matches in the environment and is stored before the file source starts to build its list,
  // so there is an entry that the failure has to withhold.
  EXPECT_EQ(config::config_lookup_all(status, "", "", "X", entry, ledger_.allocate(), ledger_.release()), 0);
  EXPECT_EQ(status, lookup_error(config::CONFIG_FILE_MISSING));
  EXPECT_EQ(config::config_next_result(entry), 0);
  EXPECT_TRUE(config_testing::all_zero(entry));
}

TEST_F(ConfigFileSource, WhileTheListIsExpandedEvenTheCloseCallDoesNothing) {
  host_.add_file(DEFAULT_CONFIG_FILE, "A=1\nB=2\n");
  config::SourceContext context{};
  std::array<char, config::LINE_SIZE> line{};
  ConfigStatus status{};
  // One delivered line leaves the context in the middle of an open file, the state that the calls
  // below must not disturb.
  ASSERT_EQ(config::config_file_source(context, status, line.data(), config::LINE_SIZE, 0), 1);
  ASSERT_EQ(host_.open_files(), 1u);
  attempts();

  // Set by hand to put the source in the state it has when building its list causes a lookup that
  // calls it again. The nonzero status shows that it is cleared even so.
  config::lookup_state().config_files_busy = 1;
  status = ConfigStatus{5, 5, 5};
  EXPECT_EQ(config::config_file_source(context, status, nullptr, 0, 1), 0);
  EXPECT_EQ(host_.open_files(), 1u);
  EXPECT_EQ(config::config_file_source(context, status, line.data(), config::LINE_SIZE, 0), 0);
  EXPECT_EQ(status.code, 0);
  // A context that has not started a sweep must not start one now: the call reports the end of the
  // lines and opens nothing.
  config::SourceContext fresh{};
  EXPECT_EQ(config::config_file_source(fresh, status, line.data(), config::LINE_SIZE, 0), 0);
  EXPECT_TRUE(attempts().empty());
  // The flag belongs to the shared lookup state. Left set, it would keep the file source silent in
  // the calls that follow.
  config::lookup_state().config_files_busy = 0;

  // The sweep goes on with the second line, which shows that the ignored calls changed neither the
  // context nor the position in the file.
  ASSERT_EQ(config::config_file_source(context, status, line.data(), config::LINE_SIZE, 0), 1);
  EXPECT_STREQ(line.data(), "B=2\n");
  config::config_file_source(context, status, nullptr, 0, 1);
  EXPECT_EQ(host_.open_files(), 0u);
}

// The missing item makes the lookup use both flags, once to build the list and once for the nested
// MISSING_CONFIG_ERROR lookup, and then fail. They must be reset on that path too, or later
// lookups would behave as if nested.
TEST_F(ConfigFileSource, FlagsAreClearedAfterEveryLookup) {
  set_environment({"CONFIG_FILES=C:\\GONE"});
  EXPECT_EQ(first_value("X", lookup_error(config::CONFIG_FILE_MISSING)), "-");
  EXPECT_EQ(config::lookup_state().config_files_busy, 0);
  EXPECT_EQ(config::lookup_state().missing_config_busy, 0);
}

}  // namespace
