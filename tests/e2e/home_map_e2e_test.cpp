// The map found in BIN under the home directory, KORVEL_HOME, wherever the
// configuration service finds it: the environment, a configuration file or a
// reference to other variables.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/tracesym_runner.h"
#include "tests/support/dos_form.h"

namespace {

using testing_support::dos_path_from_work;

using testing_support::NO_MAP;
using testing_support::ProcessResult;
using testing_support::SMALL_MAP;
using testing_support::TracesymRun;

const std::string TRACE = "Call Stack Trace\nFrame\n#0 002F:0130 A\n#1 000F:002A B\n";
const std::string REWRITTEN = "Call Stack Trace\r\nFrame\r\n    #0 _sdtcs+10 A\r\n    #1 START+1a B\r\n";

class HomeMap : public ::testing::Test {
 protected:
  // The trace lies in a directory of its own, without a map.
  void SetUp() override { dir.write("work/t.trc", TRACE); }

  ProcessResult run(std::vector<std::string> environment) const {
    testing_support::ProcessRequest request;
    request.arguments = {"t.trc"};
    request.environment = std::move(environment);
    request.directory = dir.path() / "work";
    return dir.run_request(request);
  }

  void expect_found(const ProcessResult& result) const {
    EXPECT_EQ(result.status, 0) << result.standard_output;
    EXPECT_EQ(result.standard_output, REWRITTEN);
  }

  void expect_not_found(const ProcessResult& result) const {
    EXPECT_EQ(result.status, 8);
    EXPECT_EQ(result.standard_output, NO_MAP);
  }

  std::string home() const { return dos_path_from_work("home"); }

  TracesymRun dir;
};

TEST_F(HomeMap, FromTheEnvironment) {
  dir.write("home/BIN/KORVEL.MAP", SMALL_MAP);
  expect_found(run({"KORVEL_HOME=" + home()}));
  expect_found(run({"KORVEL_H=" + home()}));  // an abbreviation the defaults know
  expect_found(run({"korvel_home = " + home() + "  "}));
}

TEST_F(HomeMap, TheCurrentDirectoryComesFirst) {
  dir.write("home/BIN/KORVEL.MAP", "no listing here\r\n");
  dir.write("work/KORVEL.MAP", SMALL_MAP);
  expect_found(run({"KORVEL_HOME=" + home()}));
}

TEST_F(HomeMap, LetterCaseOfTheDirectoryAndTheFileIsResolved) {
  dir.write("home/bin/korvel.map", SMALL_MAP);
  expect_found(run({"KORVEL_HOME=" + home()}));
}

TEST_F(HomeMap, FromAConfigurationFile) {
  dir.write("home/BIN/KORVEL.MAP", SMALL_MAP);
  dir.write("conf/SITE.KOR", "; site settings\r\nKORVEL_HOME = " + home() + "\r\n");
  expect_found(run({"CONFIG_FILES=" + dos_path_from_work("conf/SITE.KOR")}));
  // A directory in the list stands for CONFIG.KOR in it.
  dir.write("conf2/CONFIG.KOR", "KORVEL_HOME=" + home() + "\n");
  expect_found(run({"CONFIG_FILES=" + dos_path_from_work("conf2") + "\\"}));
}

TEST_F(HomeMap, ThroughReferences) {
  dir.write("home/X/BIN/KORVEL.MAP", SMALL_MAP);
  expect_found(run({"KORVEL_HOME=%ROOT%\\X", "ROOT=" + home()}));
}

TEST_F(HomeMap, NotFoundWhenTheHomeIsUnknownOrWrong) {
  dir.write("home/BIN/KORVEL.MAP", SMALL_MAP);
  // The built-in home C:\KORVEL6 has no CONFIG.KOR, and a missing
  // configuration file is an error by default.
  expect_not_found(run({}));
  expect_not_found(run({"KORVEL_HOME=" + dos_path_from_work("elsewhere")}));
  expect_not_found(run({"KORVEL_HOME=%KORVEL_HOME%"}));  // a reference that loops
}

TEST_F(HomeMap, AMissingListedFileIsAnErrorUnlessMissingConfigErrorSaysOtherwise) {
  dir.write("home/BIN/KORVEL.MAP", SMALL_MAP);
  dir.write("conf/SITE.KOR", "KORVEL_HOME = " + home() + "\r\n");
  const std::string list =
      "CONFIG_FILES=" + dos_path_from_work("missing.kor") + ";" + dos_path_from_work("conf/SITE.KOR");
  expect_not_found(run({list}));
  expect_found(run({list, "MISSING_CONFIG_ERROR=FALSE"}));
}

TEST_F(HomeMap, TheExpandedHomeMayHaveAtMost113Characters) {
  // The expanded text is the home, a backslash, BIN and a backslash.
  const auto home_name_for_length = [&](std::size_t length) {
    return std::string(length - dos_path_from_work("").size() - 5, 'h');
  };
  for (const std::size_t length : {std::size_t{113}, std::size_t{114}}) {
    dir.write(home_name_for_length(length) + "/BIN/KORVEL.MAP", SMALL_MAP);
  }
  expect_found(run({"KORVEL_HOME=" + dos_path_from_work(home_name_for_length(113))}));
  expect_not_found(run({"KORVEL_HOME=" + dos_path_from_work(home_name_for_length(114))}));
}

TEST_F(HomeMap, AnAbsoluteHomeWithItsDrive) {
  const std::string absolute = testing_support::dos_form(dir.path() / "home");
  if (absolute.size() + 5 > 113) {
    GTEST_SKIP() << "the test directory " << dir.path() << " is too long for a home of at most 113 characters";
  }
  dir.write("home/BIN/KORVEL.MAP", SMALL_MAP);
  expect_found(run({"KORVEL_HOME=" + absolute}));
}

}  // namespace
