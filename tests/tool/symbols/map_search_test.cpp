/*
 * Checks where a map is looked for under the home directory, using a fake host whose environment,
 * drive and files each test sets up. The home comes from KORVEL_HOME in the environment or,
 * failing that, from a built-in directory that needs a configuration file to exist. The search
 * then adds BIN and the file name of the path asked for. Each test asks the fixture which path was
 * opened, so the host must be prepared before that call.
 */
#include "tool/symbols/map_search.h"

#include <gtest/gtest.h>

#include "host/text_reader.h"
#include "tests/support/fake_host.h"

namespace {

using testing_support::FakeHost;

class OpenHomeMap : public ::testing::Test {
 protected:
  // The path that the search opened, or nothing when it opened none.
  std::optional<std::string> opened(std::string_view path) {
    host.clear_open_attempts();
    const tool::HomeMapSearch search = tool::open_home_map(host, path);
    if (search.file == nullptr) return std::nullopt;
    // The map is the last file that a successful search opens, so back() names it even when a
    // configuration file was read on the way.
    return host.opened_paths().back();
  }

  FakeHost host;
};

TEST_F(OpenHomeMap, LooksInBinUnderTheHomeFromTheEnvironment) {
  host.set_environment({"KORVEL_HOME=C:\\SRV"});
  host.add_file("C:\\SRV\\BIN\\KORVEL.MAP", "map");
  host.add_file("C:\\SRV\\BIN\\OLD.MAP", "map");
  host.add_file("C:\\SRV\\BIN\\VERYLONG.MAP", "map");
  EXPECT_EQ(opened("KORVEL.MAP"), "C:\\SRV\\BIN\\KORVEL.MAP");
  EXPECT_EQ(opened("A:\\MAPS\\OLD.MAP"), "C:\\SRV\\BIN\\OLD.MAP");  // the given directory plays no part
  EXPECT_EQ(opened("maps/OLD.MAP"), "C:\\SRV\\BIN\\OLD.MAP");
  EXPECT_EQ(opened("c:OLD.MAP"), "C:\\SRV\\BIN\\OLD.MAP");  // a drive without a directory
  // The name is cut to eight characters and the extension to three, so VERYLONGNAME.MAPX finds
  // VERYLONG.MAP.
  EXPECT_EQ(opened("VERYLONGNAME.MAPX"), "C:\\SRV\\BIN\\VERYLONG.MAP");
  EXPECT_EQ(opened("MISSING.MAP"), std::nullopt);
}

TEST_F(OpenHomeMap, TheExpandedTextIsUsedAsItComes) {
  host.set_environment({"KORVEL_HOME=C:\\SRV\\"});
  host.add_file("C:\\SRV\\\\BIN\\KORVEL.MAP", "map");
  EXPECT_EQ(opened("KORVEL.MAP"), "C:\\SRV\\\\BIN\\KORVEL.MAP");
}

TEST_F(OpenHomeMap, TheBuiltInHomeOnTheCurrentDriveWhenAConfigurationFileExists) {
  // Drives count from 1 for A, so 4 is D. The configuration file does not set the home; its
  // existence is what lets the built-in one be used.
  host.set_current_drive(4);
  host.add_file("D:\\KORVEL6\\CONFIG.KOR", "OTHER = 1\r\n");
  host.add_file("D:\\KORVEL6\\BIN\\KORVEL.MAP", "map");
  EXPECT_EQ(opened("KORVEL.MAP"), "D:\\KORVEL6\\BIN\\KORVEL.MAP");
}

TEST_F(OpenHomeMap, FailsWhenTheExpansionFails) {
  host.add_file("C:\\KORVEL6\\BIN\\KORVEL.MAP", "map");
  EXPECT_EQ(opened("KORVEL.MAP"), std::nullopt) << "no configuration file, MISSING_CONFIG_ERROR is TRUE";
  // A value that refers to itself cannot be expanded, and the search gives up without trying the
  // built-in home.
  host.set_environment({"KORVEL_HOME=%KORVEL_HOME%"});
  EXPECT_EQ(opened("KORVEL.MAP"), std::nullopt);
}

TEST_F(OpenHomeMap, TheExpandedHomeMayHaveAtMost113Characters) {
  // That makes 3 + 105 + 5 = 113 characters.
  const std::string fits = "C:\\" + std::string(113 - 3 - 5, 'H');  // C:\ + name + \BIN\ is 113
  host.add_file(fits + "\\BIN\\KORVEL.MAP", "map");
  host.set_environment({"KORVEL_HOME=" + fits});
  EXPECT_EQ(opened("KORVEL.MAP"), fits + "\\BIN\\KORVEL.MAP");
  const std::string too_long = fits + "H";
  // The map does exist under the longer home, so the failure below can come from nothing but the
  // 114th character.
  host.add_file(too_long + "\\BIN\\KORVEL.MAP", "map");
  host.set_environment({"KORVEL_HOME=" + too_long});
  EXPECT_EQ(opened("KORVEL.MAP"), std::nullopt);
}

TEST_F(OpenHomeMap, LeavesNothingOpenAfterAFailure) {
  // The first configuration file opens and the second does not exist, so the search fails after it
  // has had a file open.
  host.set_environment({"CONFIG_FILES=C:\\A.KOR;C:\\MISSING.KOR"});
  host.add_file("C:\\A.KOR", "X = 1\r\n");
  EXPECT_EQ(opened("KORVEL.MAP"), std::nullopt);
  EXPECT_EQ(host.open_files(), 0u);
}

}  // namespace
