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

const std::string TRY_HELP = "Try 'korvel-config --help' for more information.\n";

// Bytes that look like nothing in particular, the same on every run.
std::string random_bytes(std::size_t count) {
  std::string bytes;
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>(state >> 24);
  }
  return bytes;
}

class KorvelConfigRun : public ::testing::Test {
 protected:
  KorvelConfigRun() {
    dir.write("conf/SITE.KOR", "KORVEL_HOME = %ROOT%\\korvel\r\nLOCAL = L:\r\nNODE1 LOCAL = N:\r\n");
    dir.write("conf/node/CONFIG.KOR", "LOCAL = M:\r\nINT = 42\r\n");
  }

  std::string site() const { return dos_form("conf/SITE.KOR"); }
  std::string gone() const { return dos_form("conf/GONE.KOR"); }
  std::string node() const { return dos_form("conf/node"); }

  // The example configuration: the environment, two files and a missing
  // one between them, which MISSING_CONFIG_ERROR lets pass.
  std::vector<std::string> example_environment() const {
    return {"CONFIG_FILES=" + site() + ";" + gone() + ";" + node(), "MISSING_CONFIG_ERROR=FALSE", "ROOT=C:\\srv",
            "USERNAME=ann"};
  }

  ProcessResult run(std::vector<std::string> arguments, std::vector<std::string> environment) const {
    ProcessRequest request;
    request.program = KORVEL_CONFIG_BINARY;
    request.arguments = std::move(arguments);
    request.environment = std::move(environment);
    request.directory = dir.path();
    return testing_support::run_process(request);
  }

  void expect(std::vector<std::string> arguments, std::vector<std::string> environment, int status,
              const std::string& out, const std::string& err = "") const {
    const std::string where = ::testing::PrintToString(arguments);
    const ProcessResult result = run(std::move(arguments), std::move(environment));
    EXPECT_EQ(result.status, status) << where;
    EXPECT_EQ(result.standard_output, out) << where;
    EXPECT_EQ(result.standard_error, err) << where;
  }

  testing_support::TempDir dir;
};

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

TEST_F(KorvelConfigRun, AllMatches) {
  const auto environment = example_environment();
  expect({"--all", "LOCAL"}, environment, 0, "LOCAL=L:\nNODE1 LOCAL=N:\n");
  expect({"-q", "NODE1", "--all", "LOC"}, environment, 0, "NODE1 LOCAL=N:\n");
  expect({"--all", "NOSUCH"}, environment, 1, "", "korvel-config: * * NOSUCH is not set\n");
}

TEST_F(KorvelConfigRun, Expansion) {
  const auto environment = example_environment();
  expect({"--expand", "%KORVEL_HOME%\\BIN\\"}, environment, 0, "C:\\srv\\korvel\\BIN\\\n");
  expect({"--expand", "100%"}, environment, 0, "100%\n");
  expect({"--expand", "-q"}, environment, 0, "-q\n");
}

TEST_F(KorvelConfigRun, HelpAndVersion) {
  const ProcessResult help = run({"--help"}, {});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.standard_output.starts_with("usage: korvel-config")) << help.standard_output;
  EXPECT_EQ(help.standard_error, "");
  expect({"--version"}, {}, 0, "korvel-config " + std::string(TRACESYM_VERSION) + "\n");
}

TEST_F(KorvelConfigRun, UsageErrors) {
  expect({}, {}, 2, "", "korvel-config: a NAME or an option is needed\n" + TRY_HELP);
  expect({"--orgin", "X"}, {}, 2, "", "korvel-config: unknown option '--orgin'\n" + TRY_HELP);
  expect({"--all"}, {}, 2, "", "korvel-config: option --all needs a NAME\n" + TRY_HELP);
  expect({"A", "B"}, {}, 2, "", "korvel-config: unexpected argument 'B'\n" + TRY_HELP);
}

TEST_F(KorvelConfigRun, HostileArguments) {
  const auto environment = example_environment();
  const std::string long_argument(10000, 'A');
  expect({"-" + long_argument}, environment, 2, "",
         "korvel-config: unknown option '-" + std::string(39, 'A') + "...' (10001 characters)\n" + TRY_HELP);
  expect({"-q", long_argument, "LOCAL"}, environment, 1, "",
         "korvel-config: '" + std::string(40, 'A') + "...' (10000 characters) LOCAL is not set\n");
  const std::string not_text = "\xff\xfe\x01N";
  expect({not_text}, environment, 1, "", "korvel-config: \\xff\\xfe\\x01N is not set\n");
}

TEST_F(KorvelConfigRun, AConfigurationFileOfRandomBytes) {
  dir.write("conf/RANDOM.KOR", random_bytes(20000));
  const std::vector<std::string> environment{"CONFIG_FILES=" + dos_form("conf/RANDOM.KOR")};
  expect({"LOCAL"}, environment, 0, "S:\n");
  const ProcessResult list = run({"--list"}, environment);
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.standard_error, "");
  EXPECT_TRUE(list.standard_output.ends_with("KORVEL_OPENFILE=64\n")) << list.standard_output;
}

TEST_F(KorvelConfigRun, AFailedWriteIsStatusFour) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no device that is always full";
  ProcessRequest request;
  request.program = KORVEL_CONFIG_BINARY;
  request.arguments = {"--list"};
  request.directory = dir.path();
  request.standard_output_file = "/dev/full";
  const ProcessResult result = testing_support::run_process(request);
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(result.standard_error, "korvel-config: could not write standard output\n");
}

}  // namespace
