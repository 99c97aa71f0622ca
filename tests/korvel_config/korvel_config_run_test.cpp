// korvel-config over a fake host: every form and status, with the
// environment, the configuration files and the defaults that each case sets.
#include "korvel_config/korvel_config_run.h"

#include <gtest/gtest.h>
#include <tracesym/version.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/support/fake_host.h"
#include "tests/support/memory_file.h"

namespace {

using korvel_config::Outcome;
using testing_support::FakeHost;

const std::string TRY_HELP = "Try 'korvel-config --help' for more information.\n";
// Built with the host's own function, since the wording of a system error depends on the platform.
const std::string NOT_FOUND = host::error_text(ENOENT);

// What a run must give. The statuses in these tests are 0 for an answer, 1 for a name that nothing
// sets, 2 for wrong usage, 3 for a configuration that fails and 4 for output that cannot be
// written.
struct Expected {
  int status;
  std::string output;
  std::string errors;
};

// GoogleTest makes a new fixture object for each test, so files and variables set on the host in
// one test do not reach the next.
class KorvelConfig : public ::testing::Test {
 protected:
  Outcome run(const std::vector<std::string>& arguments) {
    // The views point into the caller's strings, which stay alive until the call returns.
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return korvel_config::run_korvel_config(views, host_);
  }

  // Compares all three parts of the outcome, so text on the wrong stream fails too. The arguments
  // are printed with a mismatch because many cases share these lines.
  void expect(const std::vector<std::string>& arguments, const Expected& expected) {
    const Outcome outcome = run(arguments);
    const std::string where = ::testing::PrintToString(arguments);
    EXPECT_EQ(outcome.status, expected.status) << where;
    EXPECT_EQ(outcome.output, expected.output) << where;
    EXPECT_EQ(outcome.errors, expected.errors) << where;
  }

  FakeHost host_;
};

// The environment; two configuration files, C:\ENV\CONFIG.KOR (the default
// list, through KORVEL_H) with a qualified line, and the directory C:\NODE;
// and the defaults.
class WithConfiguration : public KorvelConfig {
 protected:
  WithConfiguration() {
    // KORVEL_H is a short form of KORVEL_HOME. It leads to the file: the built-in CONFIG_FILES is
    // %KORVEL_HOME%\CONFIG.KOR, which expands to C:\ENV\CONFIG.KOR.
    host_.set_environment({"KORVEL_H=C:\\ENV", "PATH=C:\\DOS", "LOOP=%LOOP%"});
    host_.add_file(SITE,
                   "KORVEL_HOME = D:\\FILE\r\nNODE1 KORVEL_HOME = E:\\NODE\r\nNODE1 USER = ann\r\nLOCAL = L:\r\n");
  }

  // The path as the configuration writes it. It is static, so it exists before the member below,
  // which holds the same file's path on the host, the form shown in front of line numbers.
  static inline const std::string SITE = "C:\\ENV\\CONFIG.KOR";
  const std::string site = FakeHost::host_path_of(SITE);
};

TEST_F(WithConfiguration, ValueOfANameAsTyped) {
  // The file sets D:\FILE, but the environment comes before the files.
  expect({"KORVEL_HOME"}, {0, "C:\\ENV\n", ""});
  expect({"korvel_h"}, {0, "C:\\ENV\n", ""});
  // A name may be shortened in the request: LOC finds LOCAL in the file, and INT below reaches a
  // built-in default.
  expect({"LOC"}, {0, "L:\n", ""});
  expect({"INT"}, {0, "99\n", ""});
  expect({"path"}, {0, "C:\\DOS\n", ""});
  // With a qualifier, only the line for NODE1 matches; the unqualified environment entry does not
  // answer, though its source comes first.
  expect({"-q", "NODE1", "KORVEL_HOME"}, {0, "E:\\NODE\n", ""});
  // Qualifiers ignore case. The line sets USER and the request says USERNAME, so short names are
  // completed on the side of the file as well.
  expect({"-q", "node1", "USERNAME"}, {0, "ann\n", ""});
}

TEST_F(WithConfiguration, ANameThatNothingSetsIsStatusOneWithItsFullName) {
  expect({"NOSUCH"}, {1, "", "korvel-config: NOSUCH is not set\n"});
  // The only line for this name is qualified with NODE1, so a request without a qualifier finds
  // nothing. The message gives the completed name, not the one typed.
  expect({"USER"}, {1, "", "korvel-config: USERNAME is not set\n"});
  expect({"-q", "NODE2", "-q", "X", "korvel_h"}, {1, "", "korvel-config: NODE2 X KORVEL_HOME is not set\n"});
  // The length is given so that both odd bytes are in the argument. They are escaped in the
  // message, so they cannot act on a terminal.
  expect({"--origin", std::string("BAD\x01\xff", 5)}, {1, "", "korvel-config: BAD\\x01\\xff is not set\n"});
  // An empty name is quoted, as otherwise the message would show nothing in its place.
  expect({"--origin="}, {1, "", "korvel-config: '' is not set\n"});
}

TEST_F(WithConfiguration, OriginOfEachSource) {
  expect({"--origin", "KORVEL_H"}, {0, "environment\tKORVEL_HOME=C:\\ENV\n", ""});
  // The host path and the line number, counted from 1: LOCAL stands on the fourth line of the
  // file. Like the value, the name is shown in full, although LOC was asked.
  expect({"--origin", "LOC"}, {0, site + ":4\tLOCAL=L:\n", ""});
  expect({"-q", "NODE1", "--origin", "KORVEL_HOME"}, {0, site + ":2\tNODE1 KORVEL_HOME=E:\\NODE\n", ""});
  expect({"--origin", "REM"}, {0, "built-in default\tREMOTE=A:\n", ""});
  expect({"--origin", "NOSUCH"}, {1, "", "korvel-config: NOSUCH is not set\n"});
}

TEST_F(WithConfiguration, AllMatchesWithAnyQualifiersUnlessGiven) {
  // Without -q, the qualified line for NODE1 is listed along with the unqualified entry. The first
  // line of the file and the built-in default do not appear, being overridden by the environment
  // for the same unqualified name.
  expect({"--all", "KORVEL_H"},
         {0, "environment\tKORVEL_HOME=C:\\ENV\n" + site + ":2\tNODE1 KORVEL_HOME=E:\\NODE\n", ""});
  expect({"-q", "NODE1", "--all", "KORVEL_H"}, {0, site + ":2\tNODE1 KORVEL_HOME=E:\\NODE\n", ""});
  // An empty qualifier differs from none: it asks for unqualified entries only.
  expect({"-q", "", "--all", "KORVEL_H"}, {0, "environment\tKORVEL_HOME=C:\\ENV\n", ""});
  // The two stars stand for the two qualifiers that were left open.
  expect({"--all", "NOSUCH"}, {1, "", "korvel-config: * * NOSUCH is not set\n"});
}

TEST_F(WithConfiguration, ExplainShowsTheWinnerAndWhatItOverrides) {
  expect({"--explain", "KORVEL_H"}, {0,
                                     "request\tKORVEL_HOME\n"
                                     "source\tenvironment\n"
                                     "wins\tenvironment\tKORVEL_HOME=C:\\ENV\n"
                                     "source\tconfiguration files\n"
                                     "files\tC:\\ENV\\CONFIG.KOR\n"
                                     "file\tC:\\ENV\\CONFIG.KOR\t" +
                                         site +
                                         "\tread\n"
                                         "overridden\t" +
                                         site +
                                         ":1\tKORVEL_HOME=D:\\FILE\n"
                                         "source\tbuilt-in defaults\n"
                                         "overridden\tbuilt-in default\tKORVEL_HOME=C:\\KORVEL6\n",
                                     ""});
  // The file sets LOCAL only without a qualifier, so nothing matches NODE1 LOCAL. The whole search
  // is still shown, and it ends on the heading of the last source with no entry below it.
  const Outcome unset = run({"-q", "NODE1", "--explain", "LOCAL"});
  EXPECT_EQ(unset.status, 1);
  EXPECT_TRUE(unset.output.starts_with("request\tNODE1 LOCAL\nsource\tenvironment\n")) << unset.output;
  EXPECT_TRUE(unset.output.ends_with("source\tbuilt-in defaults\n")) << unset.output;
  EXPECT_EQ(unset.errors, "korvel-config: NODE1 LOCAL is not set\n");
}

// The answer and the lines it overrides come from one search: each file is
// read once, so that a file that changes meanwhile cannot give an answer
// that the lines shown do not hold.
TEST_F(WithConfiguration, ExplainReadsTheConfigurationOnce) {
  // Clears the log so that the opens counted below belong to this run alone.
  host_.clear_open_attempts();
  EXPECT_EQ(run({"--explain", "LOC"}).status, 0);
  EXPECT_EQ(host_.opened_paths(), std::vector<std::string>{SITE});
}

TEST_F(WithConfiguration, Expansion) {
  // The reference becomes C:\ENV and the rest of the text stays: C:\ENV\BIN\.
  expect({"--expand", "%KORVEL_HOME%\\BIN\\"}, {0, "C:\\ENV\\BIN\\\n", ""});
  // Nothing to replace is still an answer.
  expect({"--expand", "50%"}, {0, "50%\n", ""});
  // A reference to a name that nothing sets stays in the text and is not an error, unlike a direct
  // request for that name, which gives status 1.
  expect({"--expand", "%NOSUCH%"}, {0, "%NOSUCH%\n", ""});
  expect({"--expand", ""}, {0, "\n", ""});
  // Exactly 255 characters, the longest text allowed.
  expect({"--expand", std::string(255, 'x')}, {0, std::string(255, 'x') + "\n", ""});
}

TEST_F(WithConfiguration, ListShowsEveryVariableOfTheTable) {
  const Outcome outcome = run({"--list"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.errors, "");
  // Values are shown before expansion, so CONFIG_FILES keeps its reference to KORVEL_HOME.
  // USERNAME counts as not set because the file gives it only for NODE1.
  const std::string expected_start =
      "environment\tKORVEL_HOME=C:\\ENV\n"
      "built-in default\tCONFIG_FILES=%KORVEL_HOME%\\CONFIG.KOR\n"
      "built-in default\tUTILITY_MSG=%KORVEL_HOME%\\%KORVEL_DBS%\n"
      "not set\tUSERNAME\n" +
      site + ":4\tLOCAL=L:\n";
  EXPECT_EQ(outcome.output.substr(0, expected_start.size()), expected_start);
  EXPECT_TRUE(outcome.output.ends_with("\nbuilt-in default\tKORVEL_OPENFILE=64\n")) << outcome.output;
  // Each variable takes one line, so this number changes with the size of the table.
  EXPECT_EQ(std::count(outcome.output.begin(), outcome.output.end(), '\n'), 24);
}

TEST_F(WithConfiguration, FilesReadAndTheRuleForMissingOnes) {
  // The three items cover a file, a name that does not exist, and a directory written with a
  // closing backslash. The value "no" has the same effect as FALSE.
  host_.set_environment({"CONFIG_FILES=C:\\ENV\\CONFIG.KOR;C:\\GONE;C:\\NODE\\", "MISSING_CONFIG_ERROR=no"});
  host_.add_file("C:\\NODE\\CONFIG.KOR", "LOCAL = M:\n");
  // An item that does not open as a file is tried again as a directory holding CONFIG.KOR. For
  // C:\GONE the second column therefore shows the path of that second attempt. The last line gives
  // the rule for missing files and where it was set.
  expect({"--files"}, {0,
                       "C:\\ENV\\CONFIG.KOR\t" + site + "\tread\n" + "C:\\GONE\t" +
                           FakeHost::host_path_of("C:\\GONE\\CONFIG.KOR") + "\tmissing: " + NOT_FOUND +
                           "; skipped\n"
                           "C:\\NODE\\\t" +
                           FakeHost::host_path_of("C:\\NODE\\CONFIG.KOR") +
                           "\tread\n"
                           "missing files are skipped\tenvironment\tMISSING_CONFIG_ERROR=no\n",
                       ""});
}

// No configuration file where the default list points, and the built-in
// MISSING_CONFIG_ERROR=TRUE.
class WithoutConfigurationFile : public KorvelConfig {
 protected:
  // Names the item of the list, not the path of the second attempt below it, since the item is
  // what a user can correct.
  const std::string missing_message =
      "CONFIG_FILE_MISSING (9241/1008): C:\\KORVEL6\\CONFIG.KOR was not found; set MISSING_CONFIG_ERROR=FALSE to "
      "skip missing files";
};

TEST_F(WithoutConfigurationFile, EveryFormNamesTheMissingFile) {
  // LOCAL is not in the environment, so every form below has to go on to the files and stops at
  // the missing one.
  const Expected failed{3, "", "korvel-config: " + missing_message + "\n"};
  expect({"LOCAL"}, failed);
  expect({"--origin", "LOCAL"}, failed);
  expect({"--all", "LOCAL"}, failed);
  expect({"--expand", "%LOCAL%"}, failed);
  const Outcome list = run({"--list"});
  // The list puts the error on the line of the variable it concerns and still ends with status 0,
  // unlike the forms that ask for one answer.
  EXPECT_EQ(list.status, 0);
  EXPECT_TRUE(list.output.starts_with("error\tKORVEL_HOME: " + missing_message + "\n")) << list.output;
}

TEST_F(WithoutConfigurationFile, ExplainStopsAtTheMissingFileOrAfterTheAnswer) {
  // CONFIG.KOR appears twice because the item already ends in that name and is then tried as a
  // directory.
  const std::string file_line = "file\tC:\\KORVEL6\\CONFIG.KOR\t" +
                                FakeHost::host_path_of("C:\\KORVEL6\\CONFIG.KOR\\CONFIG.KOR") +
                                "\tmissing: " + NOT_FOUND + "; an error\n";
  const std::string searched = "source\tconfiguration files\nfiles\tC:\\KORVEL6\\CONFIG.KOR\n" + file_line;
  // The missing file comes before any match, so the search ends as an error with status 3, and the
  // message goes both into the explanation and to standard error.
  expect({"--explain", "LOCAL"},
         {3, "request\tLOCAL\nsource\tenvironment\n" + searched + "error\t" + missing_message + "\n",
          "korvel-config: " + missing_message + "\n"});
  // Now the environment answers before the files are reached. The missing file cuts short only the
  // search for overridden lines, which is shown as "stopped", and the status stays 0.
  host_.set_environment({"LOCAL=E:"});
  expect({"--explain", "LOCAL"}, {0,
                                  "request\tLOCAL\nsource\tenvironment\nwins\tenvironment\tLOCAL=E:\n" + searched +
                                      "stopped\t" + missing_message + "\n",
                                  ""});
}

TEST_F(WithoutConfigurationFile, FilesTellWhatWasNotTried) {
  // The semicolon at the end adds no item: the output has three lines for files.
  host_.set_environment({"CONFIG_FILES=C:\\A.KOR;C:\\GONE.KOR;C:\\B.KOR;"});
  host_.add_file("C:\\A.KOR", "X = 1\n");
  host_.add_file("C:\\B.KOR", "X = 2\n");
  const Outcome outcome = run({"--files"});
  EXPECT_EQ(outcome.status, 3);
  // The search stops at C:\GONE.KOR. C:\B.KOR exists but is not tried, so its host path stays
  // empty.
  EXPECT_EQ(outcome.output, "C:\\A.KOR\t" + FakeHost::host_path_of("C:\\A.KOR") + "\tread\n" + "C:\\GONE.KOR\t" +
                                FakeHost::host_path_of("C:\\GONE.KOR\\CONFIG.KOR") + "\tmissing: " + NOT_FOUND +
                                "; an error\n"
                                "C:\\B.KOR\t\tnot tried\n"
                                "missing files are errors\tbuilt-in default\tMISSING_CONFIG_ERROR=TRUE\n");
  EXPECT_EQ(outcome.errors,
            "korvel-config: CONFIG_FILE_MISSING (9241/1008): C:\\GONE.KOR was not found; set "
            "MISSING_CONFIG_ERROR=FALSE to skip missing files\n");
}

TEST_F(KorvelConfig, FilesThatAreTooLongOrUnreadable) {
  // An item of 153 characters. It is passed over before any path is made from it, so its second
  // column is empty.
  const std::string long_item = "C:\\" + std::string(150, 'D');
  host_.set_environment({"CONFIG_FILES=" + long_item + ";C:\\BAD.KOR", "MISSING_CONFIG_ERROR=FALSE"});
  host_.add_unreadable_file("C:\\BAD.KOR");
  const std::string bad = FakeHost::host_path_of("C:\\BAD.KOR");
  // Skipping missing files covers the long item but not the second one: a file that opened and
  // then could not be read gives status 3 even with MISSING_CONFIG_ERROR=FALSE.
  expect({"--files"}, {3,
                       long_item + "\t\ttoo long; skipped\nC:\\BAD.KOR\t" + bad +
                           "\tunreadable\n"
                           "missing files are skipped\tenvironment\tMISSING_CONFIG_ERROR=FALSE\n",
                       "korvel-config: " + bad + " was opened but could not be read\n"});
}

// What stands at an item that does not open, and why: its own reason when
// it is there (the retry with \\CONFIG.KOR could only fail because it is no
// directory), what a directory lacks.
TEST_F(KorvelConfig, AnItemThatDoesNotOpenIsToldByWhatIsThere) {
  host_.add_unopenable_file("C:\\DENIED.KOR", EACCES);
  // The second attempt fails with an error of its own. The message must keep EACCES from the
  // first, which is the real reason.
  host_.add_unopenable_file("C:\\DENIED.KOR\\CONFIG.KOR", ENOTDIR);
  host_.add_special_file("C:\\PIPE.KOR");
  host_.add_directory("C:\\EMPTY");
  // The default rule applies here, so the item that does not open is an error. The same items are
  // listed further down with FALSE, where they are skipped.
  host_.set_environment({"CONFIG_FILES=C:\\DENIED.KOR"});
  const std::string skip = "; set MISSING_CONFIG_ERROR=FALSE to skip missing files\n";
  expect({"LOCAL"}, {3, "",
                     "korvel-config: CONFIG_FILE_MISSING (9241/1008): C:\\DENIED.KOR could not be opened: " +
                         host::error_text(EACCES) + skip});
  host_.set_environment({"CONFIG_FILES=C:\\PIPE.KOR"});
  expect({"LOCAL"}, {3, "",
                     "korvel-config: CONFIG_FILE_MISSING (9241/1008): C:\\PIPE.KOR could not be opened: not a regular "
                     "file" +
                         skip});
  host_.set_environment({"CONFIG_FILES=C:\\DENIED.KOR;C:\\PIPE.KOR;C:\\EMPTY", "MISSING_CONFIG_ERROR=FALSE"});
  // The second column shows the path that explains the failure: the item itself when something
  // other than a directory is there, and CONFIG.KOR inside it for the empty directory.
  expect({"--files"}, {0,
                       "C:\\DENIED.KOR\t/DENIED.KOR\tmissing: " + host::error_text(EACCES) +
                           "; skipped\n"
                           "C:\\PIPE.KOR\t/PIPE.KOR\tmissing: not a regular file; skipped\n"
                           "C:\\EMPTY\t/EMPTY/CONFIG.KOR\tmissing: a directory without CONFIG.KOR; skipped\n"
                           "missing files are skipped\tenvironment\tMISSING_CONFIG_ERROR=FALSE\n",
                       ""});
}

TEST_F(KorvelConfig, EachErrorNamedWithWhatItIsAbout) {
  host_.add_file("C:\\KORVEL6\\CONFIG.KOR", "LOCAL = " + std::string(300, 'v') + "\n");
  // "REMOTE=" has 7 characters, which with 400 more gives the 407 in the message. BIG holds 200,
  // within the limit alone, but two of them make 400 and pass 255.
  host_.set_environment({"REMOTE=" + std::string(400, 'r'), "LOOP=%LOOP%", "BIG=" + std::string(200, 'b')});
  // Each limit is passed by a different input; the name of 26 characters is just one over. A long
  // text is quoted by its first 40 characters with its full length. The name error must stay first
  // in the list, as its text is used again after the loop.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{std::string(26, 'N')},
       "NAME_TOO_LONG (9241/1003): the name '" + std::string(26, 'N') + "' has more than 25 characters"},
      {{"REMOTE"},
       "ENVIRONMENT_LINE_TOO_LONG (9241/1004): the environment string that sets REMOTE has 407 characters, more "
       "than 330"},
      {{"--origin", "LOC"},
       "VALUE_TOO_LONG (9241/1005): the value of LOCAL at " + FakeHost::host_path_of("C:\\KORVEL6\\CONFIG.KOR") +
           ":1 has 300 characters, more than 255"},
      {{"--expand", "%LOOP%"},
       "TOO_MANY_PASSES (9202/1000): the text '%LOOP%' still held a reference after 20 passes "
       "(a circular or too deeply nested reference)"},
      {{"--expand", "%BIG%%BIG%"},
       "EXPANSION_OVERFLOW (9202/1002): the text '%BIG%%BIG%' would expand past 255 "
       "characters or past the room given for it"},
      {{"--expand", std::string(300, 'x')},
       "EXPANSION_OVERFLOW (9202/1002): the text '" + std::string(40, 'x') +
           "...' (300 characters) would expand past 255 characters or past the "
           "room given for it"},
      {{"--expand", "%" + std::string(30, 'n') + "%"},
       "NAME_TOO_LONG (9241/1003): a name between two % in the text has more than 25 characters"},
  };
  for (const auto& [arguments, error] : cases) expect(arguments, {3, "", "korvel-config: " + error + "\n"});
  // --explain shows where the search stopped, here before any source.
  const std::string name_error = cases.front().second;
  // The name is refused before the search begins, so the request line is followed by the error
  // with no source heading between them.
  expect({"--explain", std::string(26, 'N')},
         {3, "request\t'" + std::string(26, 'N') + "'\nerror\t" + name_error + "\n",
          "korvel-config: " + name_error + "\n"});
}

TEST_F(KorvelConfig, AListThatCannotBeMadeIsNamed) {
  // LOOP refers to itself, so the list of files can never be fully expanded. The message follows
  // the chain from CONFIG_FILES to the variable at fault.
  host_.set_environment({"CONFIG_FILES=%LOOP%", "LOOP=%LOOP%"});
  const std::string error =
      "TOO_MANY_PASSES (9202/1000): CONFIG_FILES, set in the environment to %LOOP%, refers to LOOP, set in the "
      "environment to %LOOP%, which refers to itself: the list of configuration files still held a reference after 20 "
      "passes";
  // LOCAL is not in the environment, so the lookup needs the list and fails there.
  expect({"LOCAL"}, {3, "", "korvel-config: " + error + "\n"});
  // No file can be shown without the list, so the error takes the place of the line that would
  // give the rule for missing files.
  expect({"--files"}, {3, "error\tMISSING_CONFIG_ERROR: " + error + "\n", "korvel-config: " + error + "\n"});
}

TEST_F(KorvelConfig, AFailedLookupOfMissingConfigErrorIsNamed) {
  // The whole string has 21 + 300 = 321 characters, under the 330 allowed for an environment
  // string, so it is the limit of 255 on the value that is passed.
  host_.set_environment({"MISSING_CONFIG_ERROR=" + std::string(300, 'F')});
  // The user asked for LOCAL. The default file is missing, which leads to a lookup of
  // MISSING_CONFIG_ERROR, and that lookup fails; the message says why a variable nobody asked for
  // is named.
  expect({"--origin", "LOCAL"}, {3, "",
                                 "korvel-config: VALUE_TOO_LONG (9241/1005): MISSING_CONFIG_ERROR, asked because "
                                 "C:\\KORVEL6\\CONFIG.KOR was not found, has more than 255 characters\n"});
}

TEST_F(KorvelConfig, HelpAndVersion) {
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  // Only the beginning is compared, so the rest of the help text can change freely.
  EXPECT_TRUE(help.output.starts_with("usage: korvel-config [-q WORD]... NAME\n")) << help.output;
  EXPECT_EQ(help.errors, "");
  expect({"--version"}, {0, "korvel-config " + std::string(tracesym::VERSION) + "\n", ""});
}

TEST_F(KorvelConfig, UsageErrorsAreStatusTwoOnStandardError) {
  expect({}, {2, "", "korvel-config: a NAME or an option is needed\n" + TRY_HELP});
  // The escape character is shown as \x1b, so an argument cannot send control codes to the
  // terminal through the message.
  expect({"--bogus\x1b"}, {2, "", "korvel-config: unknown option '--bogus\\x1b'\n" + TRY_HELP});
}

TEST_F(KorvelConfig, AFailedWriteOfTheOutputIsStatusFour) {
  testing_support::MemoryFile output;
  // With 0 bytes allowed, the very first write fails.
  output.fail_writes_after(0);
  Outcome outcome{0, "value\n", ""};
  // Changes the outcome it is given: a run that had ended with 0 becomes status 4, with a message
  // for standard error, so a lost answer is not taken for success.
  korvel_config::deliver_output(outcome, output);
  EXPECT_EQ(outcome.status, 4);
  EXPECT_EQ(outcome.errors, "korvel-config: could not write standard output\n");
}

}  // namespace
