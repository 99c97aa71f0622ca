// korvel-config over a fake host: every form and status, with the
// environment, the configuration files and the defaults that each case sets.
#include "korvel_config/korvel_config_run.h"

#include <gtest/gtest.h>
#include <tracesym/version.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/fake_host.h"
#include "tests/support/memory_file.h"

namespace {

using korvel_config::Outcome;

const std::string DEFAULT_CONFIG_FILE = "C:\\KORVEL6\\CONFIG.KOR";
const std::string TRY_HELP = "Try 'korvel-config --help' for more information.\n";

struct Expected {
  int status;
  std::string output;
  std::string errors;
};

class KorvelConfig : public ::testing::Test {
 protected:
  Outcome run(const std::vector<std::string>& arguments) {
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return korvel_config::run_korvel_config(views, host_);
  }

  void expect(const std::vector<std::string>& arguments, const Expected& expected) {
    const Outcome outcome = run(arguments);
    const std::string where = ::testing::PrintToString(arguments);
    EXPECT_EQ(outcome.status, expected.status) << where;
    EXPECT_EQ(outcome.output, expected.output) << where;
    EXPECT_EQ(outcome.errors, expected.errors) << where;
  }

  testing_support::FakeHost host_;
};

// The environment, one configuration file with a qualified line, and the
// defaults.
class WithConfiguration : public KorvelConfig {
 protected:
  WithConfiguration() {
    host_.set_environment({"KORVEL_H=C:\\ENV", "PATH=C:\\DOS", "LOOP=%LOOP%"});
    host_.add_file("C:\\ENV\\CONFIG.KOR",
                   "KORVEL_HOME = D:\\FILE\r\nNODE1 KORVEL_HOME = E:\\NODE\r\nNODE1 USER = ann\r\nLOCAL = L:\r\n");
  }
};

TEST_F(WithConfiguration, ValueOfANameAsTyped) {
  expect({"KORVEL_HOME"}, {0, "C:\\ENV\n", ""});
  expect({"korvel_h"}, {0, "C:\\ENV\n", ""});
  expect({"LOC"}, {0, "L:\n", ""});
  expect({"INT"}, {0, "99\n", ""});
  expect({"path"}, {0, "C:\\DOS\n", ""});
  expect({"-q", "NODE1", "KORVEL_HOME"}, {0, "E:\\NODE\n", ""});
  expect({"-q", "node1", "USERNAME"}, {0, "ann\n", ""});
}

TEST_F(WithConfiguration, ANameThatNothingSetsIsStatusOneWithItsFullName) {
  expect({"NOSUCH"}, {1, "", "korvel-config: NOSUCH is not set\n"});
  expect({"USER"}, {1, "", "korvel-config: USERNAME is not set\n"});
  expect({"-q", "NODE2", "-q", "X", "korvel_h"}, {1, "", "korvel-config: NODE2 X KORVEL_HOME is not set\n"});
  expect({std::string("BAD\x01\xff", 5)}, {1, "", "korvel-config: BAD\\x01\\xff is not set\n"});
}

TEST_F(WithConfiguration, AllMatchesWithAnyQualifiersUnlessGiven) {
  expect({"--all", "KORVEL_H"}, {0, "KORVEL_HOME=C:\\ENV\nNODE1 KORVEL_HOME=E:\\NODE\n", ""});
  expect({"-q", "NODE1", "--all", "KORVEL_H"}, {0, "NODE1 KORVEL_HOME=E:\\NODE\n", ""});
  expect({"-q", "", "--all", "KORVEL_H"}, {0, "KORVEL_HOME=C:\\ENV\n", ""});
  expect({"--all", "NOSUCH"}, {1, "", "korvel-config: * * NOSUCH is not set\n"});
}

TEST_F(WithConfiguration, Expansion) {
  expect({"--expand", "%KORVEL_HOME%\\BIN\\"}, {0, "C:\\ENV\\BIN\\\n", ""});
  // Nothing to replace is still an answer.
  expect({"--expand", "50%"}, {0, "50%\n", ""});
  expect({"--expand", "%NOSUCH%"}, {0, "%NOSUCH%\n", ""});
  expect({"--expand", ""}, {0, "\n", ""});
  expect({"--expand", std::string(255, 'x')}, {0, std::string(255, 'x') + "\n", ""});
  expect({"--expand", std::string(256, 'x')}, {3, "", "korvel-config: 9202/1002\n"});
}

TEST_F(WithConfiguration, ListShowsEveryVariableOfTheTable) {
  const Outcome outcome = run({"--list"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.errors, "");
  const std::string expected_start =
      "KORVEL_HOME=C:\\ENV\n"
      "CONFIG_FILES=%KORVEL_HOME%\\CONFIG.KOR\n"
      "UTILITY_MSG=%KORVEL_HOME%\\%KORVEL_DBS%\n"
      "not set\tUSERNAME\n"
      "LOCAL=L:\n";
  EXPECT_EQ(outcome.output.substr(0, expected_start.size()), expected_start);
  EXPECT_TRUE(outcome.output.ends_with("\nKORVEL_OPENFILE=64\n")) << outcome.output;
  EXPECT_EQ(std::count(outcome.output.begin(), outcome.output.end(), '\n'), 24);
}

TEST_F(KorvelConfig, HelpAndVersion) {
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("usage: korvel-config [-q WORD]... NAME\n")) << help.output;
  EXPECT_EQ(help.errors, "");
  expect({"--version"}, {0, "korvel-config " + std::string(tracesym::VERSION) + "\n", ""});
}

TEST_F(KorvelConfig, UsageErrorsAreStatusTwoOnStandardError) {
  expect({}, {2, "", "korvel-config: a NAME or an option is needed\n" + TRY_HELP});
  expect({"--bogus\x1b"}, {2, "", "korvel-config: unknown option '--bogus\\x1b'\n" + TRY_HELP});
}

TEST_F(KorvelConfig, AFailedWriteOfTheOutputIsStatusFour) {
  testing_support::MemoryFile output;
  output.fail_writes_after(0);
  Outcome outcome{0, "value\n", ""};
  korvel_config::deliver_output(outcome, output);
  EXPECT_EQ(outcome.status, 4);
  EXPECT_EQ(outcome.errors, "korvel-config: could not write standard output\n");
}

}  // namespace
