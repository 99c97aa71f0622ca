// korvel-config as a person runs it: a temporary directory with two
// configuration files, a third listed one that is missing, and an
// environment of its own; exact output, messages and exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dos_form.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::dos_form;
using testing_support::ProcessRequest;
using testing_support::ProcessResult;

// Runs the korvel-config binary in a directory of its own and compares its exit status, output and
// messages. The fixture's constructor writes two configuration files, and its path helpers give
// their names both as CONFIG_FILES lists them and as the command reports them. Fixed results go
// through expect, which calls run and compares status and both streams; output that holds the
// host's reason for a missing file goes through without_reasons first. Line numbers and the order
// of the listed files matter, because the first setting found for a name wins and the built-in
// defaults come last.
const std::string TRY_HELP = "Try 'korvel-config --help' for more information.\n";

// Bytes that look like nothing in particular, the same on every run.
std::string random_bytes(std::size_t count) {
  std::string bytes;
  // A fixed start value makes the bytes repeatable, so a failure can be reproduced. The unsigned
  // 32-bit type matters: its overflow is defined to wrap, which the generator relies on.
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    // The top byte is used because the low bits of such a generator repeat after short periods.
    // The first state is 3554416254, which gives the byte D3.
    bytes += static_cast<char>(state >> 24);
  }
  return bytes;
}

// The host's reason for a file that does not open differs between hosts and
// between the two forms tried; the records are compared without it.
// (Searched by hand: the C++ library of the Windows cross build refuses the
// character class of the same regular expression under Wine.)
std::string without_reasons(const std::string& output) {
  const std::string marker = "\tmissing: ";
  std::string result;
  std::size_t from = 0;
  for (std::size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, from)) {
    // A reason ends at the first semicolon. If the line ends first, the record has no reason to
    // replace and stays as it is.
    const std::size_t end = output.find_first_of(";\n", at + marker.size());
    const bool has_reason = end != std::string::npos && output[end] == ';';
    // Without a reason, one character of the marker is kept and the search goes on behind it;
    // starting again at the marker itself would find it for ever.
    const std::size_t kept_until = has_reason ? at : at + 1;
    result.append(output, from, kept_until - from);
    // The semicolon is written here and skipped in the output by end + 1, so "missing: No such
    // file or directory; skipped" becomes "missing: REASON; skipped". What the command does about
    // the missing file remains to be compared.
    if (has_reason) result += marker + "REASON;";
    from = has_reason ? end + 1 : kept_until;
  }
  // Adds what follows the last marker, or the whole text if there was none. At most from equals
  // the length of output, which append accepts and then adds nothing.
  return result.append(output, from);
}

class KorvelConfigRun : public ::testing::Test {
 protected:
  KorvelConfigRun() {
    dir.write("conf/SITE.KOR", "KORVEL_HOME = %ROOT%\\korvel\r\nLOCAL = L:\r\nNODE1 LOCAL = N:\r\n");
    dir.write("conf/node/CONFIG.KOR", "LOCAL = M:\r\nINT = 42\r\n");
  }

  // Relative MS-DOS paths, so that a long temporary directory does not push
  // them past the limits of the service.
  std::string site() const { return dos_form("conf/SITE.KOR"); }
  // The constructor does not create this file, and tests depend on its absence.
  std::string gone() const { return dos_form("conf/GONE.KOR"); }
  // Names the directory and not the file in it, to cover a list item that stands for its
  // CONFIG.KOR.
  std::string node() const { return dos_form("conf/node"); }
  // The files as this host opens them; for the missing item, its last try.
  std::string site_path() const { return host_form("conf/SITE.KOR"); }
  // An item that does not open as a file is tried again as a directory, so the path reported for
  // it ends in CONFIG.KOR.
  std::string gone_path() const { return host_form("conf/GONE.KOR/CONFIG.KOR"); }
  std::string node_path() const { return host_form("conf/node/CONFIG.KOR"); }
  // What a host reports for a path that the service built: the POSIX path,
  // or the MS-DOS path itself where the host has drives.
  std::string host_form(const std::filesystem::path& path) const {
    // A root name is a drive or the like, which an absolute POSIX path lacks; the test directory
    // therefore tells which of the two forms this host reports.
    return dir.path().has_root_name() ? dos_form(path) : path.generic_string();
  }

  // The example configuration: the environment, two files and a missing
  // one between them, which MISSING_CONFIG_ERROR lets pass.
  std::vector<std::string> example_environment() const {
    // The missing file stands in the middle so that settings both before and after it are looked
    // up. ROOT is there for the reference in KORVEL_HOME, and USERNAME as a setting that only the
    // environment has.
    return {"CONFIG_FILES=" + site() + ";" + gone() + ";" + node(), "MISSING_CONFIG_ERROR=FALSE", "ROOT=C:\\srv",
            "USERNAME=ann"};
  }

  // The exit status sorts the results: 0 for an answer, 1 for a name not set or for findings, 2
  // for wrong usage, 3 for an error of the service and 4 for a failed write.
  ProcessResult run(std::vector<std::string> arguments, std::vector<std::string> environment) const {
    ProcessRequest request;
    request.program = KORVEL_CONFIG_BINARY;
    request.arguments = std::move(arguments);
    request.environment = std::move(environment);
    // The names in CONFIG_FILES are relative, so they lead to the test's files only from this
    // directory.
    request.directory = dir.path();
    return testing_support::run_process(request);
  }

  // Leaving out err demands an empty standard error, so an unexpected message fails the successful
  // cases too.
  void expect(std::vector<std::string> arguments, std::vector<std::string> environment, int status,
              const std::string& out, const std::string& err = "") const {
    // The text has to be made before the arguments are moved into run; afterwards their content is
    // no longer known, and failures could not say which command they belong to.
    const std::string where = ::testing::PrintToString(arguments);
    const ProcessResult result = run(std::move(arguments), std::move(environment));
    EXPECT_EQ(result.status, status) << where;
    EXPECT_EQ(result.standard_output, out) << where;
    EXPECT_EQ(result.standard_error, err) << where;
  }

  testing_support::TempDir dir;
};

// A known abbreviation stands for its full name, so KORVEL_DEB is reported as KORVEL_DEBUG while
// the unknown NOSUCH stays as typed. LOC gives L: because SITE.KOR is listed before the directory
// whose file says M:. INT is found past the missing file, which the environment allows to be
// skipped.
TEST_F(KorvelConfigRun, ValueOfANameAsTyped) {
  const auto environment = example_environment();
  expect({"KORVEL_H"}, environment, 0, "%ROOT%\\korvel\n");  // as written: references stay
  expect({"LOC"}, environment, 0, "L:\n");
  expect({"-q", "NODE1", "LOCAL"}, environment, 0, "N:\n");
  expect({"INT"}, environment, 0, "42\n");
  expect({"USER"}, environment, 0, "ann\n");
  expect({"IOR"}, environment, 0, "WARMSTART\n");
  expect({"NOSUCH"}, environment, 1, "", "korvel-config: NOSUCH is not set\n");
  expect({"KORVEL_DEB"}, environment, 1, "", "korvel-config: KORVEL_DEBUG is not set\n");
}

// A record is the origin, a tab and the setting under its full name: INT is written in the file,
// INTERRUPT is shown. Origins in a file carry the line number.
TEST_F(KorvelConfigRun, Origins) {
  const auto environment = example_environment();
  expect({"--origin", "KORVEL_H"}, environment, 0, site_path() + ":1\tKORVEL_HOME=%ROOT%\\korvel\n");
  expect({"--origin", "INT"}, environment, 0, node_path() + ":2\tINTERRUPT=42\n");
  expect({"--origin", "USER"}, environment, 0, "environment\tUSERNAME=ann\n");
  expect({"--origin", "REM"}, environment, 0, "built-in default\tREMOTE=A:\n");
  expect({"--origin", "NOSUCH"}, environment, 1, "", "korvel-config: NOSUCH is not set\n");
}

TEST_F(KorvelConfigRun, AllMatches) {
  const auto environment = example_environment();
  expect({"--all", "LOCAL"}, environment, 0, site_path() + ":2\tLOCAL=L:\n" + site_path() + ":3\tNODE1 LOCAL=N:\n");
  expect({"-q", "NODE1", "--all", "LOC"}, environment, 0, site_path() + ":3\tNODE1 LOCAL=N:\n");
  expect({"--all", "NOSUCH"}, environment, 1, "", "korvel-config: * * NOSUCH is not set\n");
}

TEST_F(KorvelConfigRun, ExplainAndFiles) {
  const auto environment = example_environment();
  // The same record is expected from --files and, after the word "file", from --explain. REASON is
  // what without_reasons puts in.
  const std::string gone_record = gone() + "\t" + gone_path() + "\tmissing: REASON; skipped\n";
  const std::string files =
      site() + "\t" + site_path() + "\tread\n" + gone_record + node() + "\t" + node_path() + "\tread\n";
  // The trail follows the search order. SITE.KOR wins at once, yet the later files and the
  // defaults are still gone through, and what they set is marked as overridden: M: and S:.
  const ProcessResult explained = run({"--explain", "LOC"}, environment);
  EXPECT_EQ(explained.status, 0);
  EXPECT_EQ(without_reasons(explained.standard_output),
            "request\tLOCAL\nsource\tenvironment\nsource\tconfiguration files\nfiles\t" + site() + ";" + gone() + ";" +
                node() + "\nfile\t" + site() + "\t" + site_path() + "\tread\nwins\t" + site_path() +
                ":2\tLOCAL=L:\nfile\t" + gone_record + "file\t" + node() + "\t" + node_path() + "\tread\noverridden\t" +
                node_path() + ":1\tLOCAL=M:\nsource\tbuilt-in defaults\noverridden\tbuilt-in default\tLOCAL=S:\n");
  EXPECT_EQ(explained.standard_error, "");
  const ProcessResult listed = run({"--files"}, environment);
  EXPECT_EQ(listed.status, 0);
  // The last line tells which setting decided about missing files and where it came from.
  EXPECT_EQ(without_reasons(listed.standard_output),
            files + "missing files are skipped\tenvironment\tMISSING_CONFIG_ERROR=FALSE\n");
  EXPECT_EQ(listed.standard_error, "");
}

TEST_F(KorvelConfigRun, List) {
  const ProcessResult result = run({"--list"}, example_environment());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.standard_error, "");
  // The entries are not grouped by origin: file, environment and defaults alternate. Only the
  // beginning, one unset name and the last entry are checked, so a new variable in the middle does
  // not break the test.
  const std::string start = site_path() + ":1\tKORVEL_HOME=%ROOT%\\korvel\nenvironment\tCONFIG_FILES=" + site() + ";" +
                            gone() + ";" + node() +
                            "\nbuilt-in default\tUTILITY_MSG=%KORVEL_HOME%\\%KORVEL_DBS%\nenvironment\tUSERNAME=ann\n" +
                            site_path() + ":2\tLOCAL=L:\n";
  EXPECT_EQ(result.standard_output.substr(0, start.size()), start);
  EXPECT_NE(result.standard_output.find("\nnot set\tKORVEL_DEBUG\n"), std::string::npos) << result.standard_output;
  EXPECT_TRUE(result.standard_output.ends_with("\nbuilt-in default\tKORVEL_OPENFILE=64\n")) << result.standard_output;
}

TEST_F(KorvelConfigRun, AMissingFileIsAnErrorUnlessSkipped) {
  // The example without MISSING_CONFIG_ERROR, so its built-in value TRUE applies and the missing
  // file stops any lookup that gets as far as it. INT lies behind it and fails; KORVEL_HOME lies
  // before it and is answered.
  const std::vector<std::string> environment{"CONFIG_FILES=" + site() + ";" + gone() + ";" + node()};
  const std::string error = "korvel-config: CONFIG_FILE_MISSING (9241/1008): " + gone() +
                            " was not found; set MISSING_CONFIG_ERROR=FALSE to skip missing files\n";
  expect({"INT"}, environment, 3, "", error);
  expect({"KORVEL_HOME"}, environment, 0, "%ROOT%\\korvel\n");  // found before the missing file
  const ProcessResult files = run({"--files"}, environment);
  EXPECT_EQ(files.status, 3);
  // The item after the missing one is listed as not tried, with an empty path, because the search
  // ended before it. The records are still printed although the status is 3.
  EXPECT_EQ(without_reasons(files.standard_output),
            site() + "\t" + site_path() + "\tread\n" + gone() + "\t" + gone_path() + "\tmissing: REASON; an error\n" +
                node() + "\t\tnot tried\nmissing files are errors\tbuilt-in default\tMISSING_CONFIG_ERROR=TRUE\n");
  EXPECT_EQ(files.standard_error, error);
}

TEST_F(KorvelConfigRun, EachErrorTheCommandCanShow) {
  dir.write("conf/LONG.KOR", "LOCAL = " + std::string(300, 'v') + "\r\n");
  const std::string long_file = dos_form("conf/LONG.KOR");
  // Each setting is too long or circular for one case below: "REMOTE=" and 400 letters make the
  // 407 characters in its message, over the limit of 330, while LOOP refers to itself and uses up
  // the 20 passes.
  const std::vector<std::string> environment{"CONFIG_FILES=" + long_file, "REMOTE=" + std::string(400, 'r'),
                                             "LOOP=%LOOP%"};
  const std::string long_argument(10000, 'A');
  // Long arguments are cut to 40 characters in messages and their full length is given, so a
  // message stays readable.
  const std::string shown = "'" + std::string(40, 'A') + "...' (10000 characters)";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{long_argument}, "NAME_TOO_LONG (9241/1003): the name " + shown + " has more than 25 characters"},
      {{"REMOTE"},
       "ENVIRONMENT_LINE_TOO_LONG (9241/1004): the environment string that sets REMOTE has 407 characters, more "
       "than 330"},
      {{"--all", "LOCAL"},
       "VALUE_TOO_LONG (9241/1005): the value of LOCAL at " + host_form("conf/LONG.KOR") +
           ":1 has 300 characters, more than 255"},
      {{"--expand", "%LOOP%"},
       "TOO_MANY_PASSES (9202/1000): the text '%LOOP%' still held a reference after 20 passes "
       "(a circular or too deeply nested reference)"},
      {{"--expand", long_argument},
       "EXPANSION_OVERFLOW (9202/1002): the text " + shown +
           " would expand past 255 characters or past the room given for it"},
  };
  for (const auto& [arguments, error] : cases) {
    expect(arguments, environment, 3, "", "korvel-config: " + error + "\n");
  }
}

// Each error says what is there and why it was not used, where the value
// that was too long came from, and the chain of a loop; status and numbers
// stay the service's.
TEST_F(KorvelConfigRun, MessagesNameTheirCause) {
  std::filesystem::create_directories(dir.path() / "conf/empty");
  // Here CONFIG.KOR is itself a directory, which the message must tell apart from a directory that
  // has none, such as conf/empty.
  std::filesystem::create_directories(dir.path() / "conf/nested/CONFIG.KOR");
  dir.write("conf/LATE.KOR", "MISSING_CONFIG_ERROR = FALSE\r\n");
  // A name that exists and is over the limit of 143 characters.
  const std::string long_name = "conf/" + std::string(146, 'n');
  dir.write(long_name, "LOCAL = X\r\n");
  const std::string skip = "; set MISSING_CONFIG_ERROR=FALSE to skip missing files";
  const std::string missing = "CONFIG_FILE_MISSING (9241/1008): ";
  // The 260 characters are over the limit of 255 for a value. The list is used with two requests:
  // for LOCAL the message adds that the list of files could not be made, for CONFIG_FILES itself
  // it does not.
  const std::string list_of_260 = "CONFIG_FILES=" + std::string(260, 'c');
  struct Case {
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    int status;
    std::string error;
  };
  // In the rows with status 3 the cause lies in the environment, the listed files or their order,
  // not in the name asked for. The 341 characters are "KORVEL_HOME=", 12, and 329 letters. The
  // last two rows differ in quoting: a single argument with a blank is shown in quotes, a
  // qualifier and a name are not.
  const std::vector<Case> cases{
      {{"CONFIG_FILES=" + dos_form("conf/empty")},
       {"LOCAL"},
       3,
       missing + dos_form("conf/empty") + " is a directory without CONFIG.KOR" + skip},
      {{"CONFIG_FILES=" + dos_form("conf/nested")},
       {"LOCAL"},
       3,
       missing + dos_form("conf/nested") + " is a directory whose CONFIG.KOR is itself a directory" + skip},
      {{"CONFIG_FILES=" + dos_form(long_name)},
       {"LOCAL"},
       3,
       missing + "'" + dos_form(long_name).substr(0, 40) +
           "...' (151 characters) is longer than 143 characters, the longest name that a configuration file may "
           "have" +
           skip},
      {{"CONFIG_FILES=a.kor:b.kor"},
       {"LOCAL"},
       3,
       missing + "a.kor:b.kor was not found (CONFIG_FILES separates its items with ';', not ':')" + skip},
      {{"CONFIG_FILES=" + gone() + ";" + dos_form("conf/LATE.KOR")},
       {"LOCAL"},
       3,
       missing + gone() + " was not found; MISSING_CONFIG_ERROR=FALSE at " + host_form("conf/LATE.KOR") +
           ":1 does not count for it: that line comes after it in CONFIG_FILES, and an item that does not open is "
           "judged by what is set before it (here TRUE, the built-in default)"},
      {{list_of_260},
       {"LOCAL"},
       3,
       "VALUE_TOO_LONG (9241/1005): the value of CONFIG_FILES in the environment has 260 characters, more than "
       "255: the list of configuration files could not be made"},
      {{list_of_260},
       {"CONFIG_FILES"},
       3,
       "VALUE_TOO_LONG (9241/1005): the value of CONFIG_FILES in the environment has 260 characters, more than "
       "255"},
      {{"KORVEL_HOME=" + std::string(329, 'h')},
       {"LOCAL"},
       3,
       "ENVIRONMENT_LINE_TOO_LONG (9241/1004): the environment string that sets KORVEL_HOME has 341 characters, "
       "more than 330; CONFIG_FILES, the built-in default %KORVEL_HOME%\\CONFIG.KOR, refers to it: the list of "
       "configuration files could not be made"},
      {{"KORVEL_HOME=%KORVEL_HOME%"},
       {"LOCAL"},
       3,
       "TOO_MANY_PASSES (9202/1000): CONFIG_FILES, the built-in default %KORVEL_HOME%\\CONFIG.KOR, refers to "
       "KORVEL_HOME, set in the environment to %KORVEL_HOME%, which refers to itself: the list of configuration "
       "files still held a reference after 20 passes"},
      // A name with a blank is not a qualifier and a name.
      {example_environment(), {"N1 LOCAL"}, 1, "'N1 LOCAL' is not set"},
      {example_environment(), {"-q", "N1", "LOCAL"}, 1, "N1 LOCAL is not set"},
  };
  for (const Case& c : cases) expect(c.arguments, c.environment, c.status, "", "korvel-config: " + c.error + "\n");
}

// With "*" for the name, two lines of one variable written in two ways are
// two entries; each shows the name as its line wrote it.
TEST_F(KorvelConfigRun, AllOfEveryNameShowsHowEachLineWroteIt) {
  // The first line uses a lower-case abbreviation, the second the full name. Both mean the same
  // variable, so a lookup by name would stop at the first.
  dir.write("conf/NAMES.KOR", "korvel_h = /x\r\nKORVEL_HOME=/y\r\n");
  const ProcessResult result = run({"--all", "*"}, {"CONFIG_FILES=" + dos_form("conf/NAMES.KOR")});
  EXPECT_EQ(result.status, 0);
  const std::string names = host_form("conf/NAMES.KOR");
  // Both lines are searched for as one text, which also checks that they follow each other
  // directly. The spelling in brackets appears only where it differs from the full name.
  EXPECT_NE(result.standard_output.find(names + ":1\tKORVEL_HOME (korvel_h)=/x\n" + names + ":2\tKORVEL_HOME=/y\n"),
            std::string::npos)
      << result.standard_output;
  EXPECT_EQ(result.standard_error, "");
}

// --source shows the lines of one source; the lookup is the same.
TEST_F(KorvelConfigRun, SourceLimitsWhatAllAndListShow) {
  const auto environment = example_environment();
  expect({"--all", "LOCAL", "--source", "files"}, environment, 0,
         site_path() + ":2\tLOCAL=L:\n" + site_path() + ":3\tNODE1 LOCAL=N:\n");
  // LOCAL is set in the files but not in the environment: the other sources are not used instead,
  // and the message names the one that was asked.
  expect({"--all", "LOCAL", "--source=environment"}, environment, 1, "",
         "korvel-config: * * LOCAL is not set in the environment\n");
  expect({"--source", "defaults", "--all", "REM"}, environment, 0, "built-in default\tREMOTE=A:\n");
  const ProcessResult list = run({"--list", "--source", "environment"}, environment);
  EXPECT_EQ(list.status, 0);
  // ROOT is in the environment too but does not appear in this list, while the three other
  // settings do.
  EXPECT_EQ(list.standard_output, "environment\tCONFIG_FILES=" + site() + ";" + gone() + ";" + node() +
                                      "\nenvironment\tUSERNAME=ann\nenvironment\tMISSING_CONFIG_ERROR=FALSE\n");
  const ProcessResult files = run({"--list", "--source", "files"}, environment);
  // M: from the second file is absent although that file is a source shown here, because L: was
  // set before it.
  EXPECT_EQ(files.standard_output, site_path() + ":1\tKORVEL_HOME=%ROOT%\\korvel\n" + site_path() + ":2\tLOCAL=L:\n" +
                                       node_path() + ":2\tINTERRUPT=42\n");
  expect({"--source", "files", "LOCAL"}, environment, 2, "",
         "korvel-config: --source goes only with --all or --list\n" + TRY_HELP);
}

// --check over a configuration with one of each finding, and over a clean
// one.
TEST_F(KorvelConfigRun, CheckFindsWhatIsWrongWithTheConfiguration) {
  // The expected findings refer to these lines by number, so a line added or removed here has to
  // be followed below.
  dir.write("conf/CHECK.KOR",
            "KORVEL_HOEM = /x\r\n"        // 1: a misspelling
            "LOCAL = L:\r\n"              // 2: the environment sets LOCAL first
            "INT = 5\r\n"                 // 3: an abbreviation: no finding
            "\r\n"                        // 4: blank
            "this line is a comment\r\n"  // 5: no equals sign: a comment
            "NOT A LINE = \r\n"           // 6: sets nothing
            "INTERRUPT = 6\r\n"           // 7: INT on line 3 sets it first
            "UTILITY_MSG = %LOOP%\r\n"    // 8: does not expand
            "MYVAR = own\r\n"             // 9: the family's own name
            "NODE1 LOCAL = N:\r\n");      // 10: qualified: its own line
  const std::string check = host_form("conf/CHECK.KOR");
  const std::vector<std::string> environment{"CONFIG_FILES=" + dos_form("conf/CHECK.KOR") + ";" + gone(),
                                             "MISSING_CONFIG_ERROR=FALSE", "LOOP=%LOOP%", "LOCAL=E:"};
  expect({"--check"}, environment, 1,
         "environment: CONFIG_FILES item " + gone() + " was not found; skipped\n" + check +
             ":1: KORVEL_HOEM looks like a misspelling of KORVEL_HOME, two letters exchanged\n" + check +
             ":2: can never be the answer: LOCAL is set before it in the environment\n" + check +
             ":6: sets nothing: not a configuration line ([QUALIFIER [QUALIFIER]] NAME = VALUE)\n" + check +
             ":7: can never be the answer: INTERRUPT is set before it at " + check + ":3\n" + check +
             ":8: the value of UTILITY_MSG does not expand: TOO_MANY_PASSES (9202/1000): the text '%LOOP%' still held "
             "a reference after 20 passes (a circular or too deeply nested reference)\n"
             "6 findings\n");
  // Used twice: alone it gives status 0, and behind the missing file it is not reached, so the
  // check reports that one finding and ends with the service's status 3.
  dir.write("conf/CLEAN.KOR", "KORVEL_HOME = C:\\srv\r\nLOCAL = L:\r\n");
  expect({"--check"}, {"CONFIG_FILES=" + dos_form("conf/CLEAN.KOR")}, 0, "no findings\n");
  // A missing file that stops every lookup: the configuration cannot be
  // read as the service reads it.
  expect({"--check"}, {"CONFIG_FILES=" + gone() + ";" + dos_form("conf/CLEAN.KOR")}, 3,
         "environment: CONFIG_FILES item " + gone() +
             " was not found; an error: every lookup that reaches it fails\n"
             "1 finding\n",
         "korvel-config: CONFIG_FILE_MISSING (9241/1008): " + gone() + " was not found" +
             "; set MISSING_CONFIG_ERROR=FALSE to skip missing files\n");
}

TEST_F(KorvelConfigRun, HelpAndVersion) {
  const ProcessResult help = run({"--help"}, {});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.standard_output.starts_with("usage: korvel-config")) << help.standard_output;
  EXPECT_EQ(help.standard_error, "");
  // The version macro is the one that the tracesym tests use, so both programs must report the
  // same version.
  expect({"--version"}, {}, 0, "korvel-config " + std::string(TRACESYM_VERSION) + "\n");
}

TEST_F(KorvelConfigRun, UsageErrors) {
  // Usage errors give status 2 and leave standard output empty; the hint about --help follows the
  // message on standard error.
  expect({}, {}, 2, "", "korvel-config: a NAME or an option is needed\n" + TRY_HELP);
  expect({"--orgin", "X"}, {}, 2, "", "korvel-config: unknown option '--orgin'\n" + TRY_HELP);
  expect({"--all"}, {}, 2, "", "korvel-config: option --all needs a NAME\n" + TRY_HELP);
  expect({"A", "B"}, {}, 2, "", "korvel-config: unexpected argument 'B'\n" + TRY_HELP);
}

TEST_F(KorvelConfigRun, HostileArguments) {
  const auto environment = example_environment();
  const std::string long_argument(10000, 'A');
  // The leading dash counts: the option has 10001 characters, and the 40 shown are the dash and 39
  // letters.
  expect({"-" + long_argument}, environment, 2, "",
         "korvel-config: unknown option '-" + std::string(39, 'A') + "...' (10001 characters)\n" + TRY_HELP);
  // A qualifier that is too long simply matches nothing and gives status 1, whereas a name of the
  // same length is an error of the service with status 3.
  expect({"-q", long_argument, "LOCAL"}, environment, 1, "",
         "korvel-config: '" + std::string(40, 'A') + "...' (10000 characters) LOCAL is not set\n");
  // The bytes FF and FE do not occur in UTF-8 and 01 is a control character. In messages they must
  // appear as escapes; the letter N ends the last escape and stays as it is.
  const std::string not_text = "\xff\xfe\x01N";
  expect({not_text}, environment, 1, "", "korvel-config: \\xff\\xfe\\x01N is not set\n");
  expect({"--" + not_text}, environment, 2, "", "korvel-config: unknown option '--\\xff\\xfe\\x01N'\n" + TRY_HELP);
  // The text of an expansion is the answer, byte for byte.
  expect({"--expand", not_text + "%ROOT%"}, environment, 0, not_text + "C:\\srv\n");
}

TEST_F(KorvelConfigRun, AConfigurationFileOfRandomBytes) {
  // The bytes are the same on each run, so it is settled that none of them happens to set LOCAL or
  // KORVEL_HOME; the answers below must come from the defaults.
  dir.write("conf/RANDOM.KOR", random_bytes(20000));
  const std::vector<std::string> environment{"CONFIG_FILES=" + dos_form("conf/RANDOM.KOR")};
  expect({"LOCAL"}, environment, 0, "S:\n");
  // Reading the file must neither fail nor cut the list short, so the end of the list is checked
  // and not its middle, which may hold whatever the bytes happen to set.
  const ProcessResult list = run({"--list"}, environment);
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.standard_error, "");
  EXPECT_TRUE(list.standard_output.ends_with("KORVEL_OPENFILE=64\n")) << list.standard_output;
  expect({"--files"}, environment, 0,
         dos_form("conf/RANDOM.KOR") + "\t" + host_form("conf/RANDOM.KOR") +
             "\tread\nmissing files are errors\tbuilt-in default\tMISSING_CONFIG_ERROR=TRUE\n");
  // The winner is the last line of the explanation, which shows that the search went through the
  // random file and on to the defaults.
  const ProcessResult explained = run({"--explain", "KORVEL_H"}, environment);
  EXPECT_EQ(explained.status, 0);
  EXPECT_EQ(explained.standard_error, "");
  EXPECT_TRUE(explained.standard_output.ends_with("wins\tbuilt-in default\tKORVEL_HOME=C:\\KORVEL6\n"))
      << explained.standard_output;
}

TEST_F(KorvelConfigRun, AFailedWriteIsStatusFour) {
  // The device belongs to Linux. It can be opened, but a write to it fails for lack of space,
  // which a full disk would do as well.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no device that is always full";
  ProcessRequest request;
  request.program = KORVEL_CONFIG_BINARY;
  request.arguments = {"--list"};
  request.directory = dir.path();
  // Only standard output goes to the device; standard error is still captured, so the message
  // about the failed write can be checked.
  request.standard_output_file = "/dev/full";
  const ProcessResult result = testing_support::run_process(request);
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(result.standard_error, "korvel-config: could not write standard output\n");
}

}  // namespace
